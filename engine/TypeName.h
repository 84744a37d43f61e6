// ReadableTypeName: a type's name as a reader writes it ("R37::GenericEvent"), for log lines, the
// inspectors and system names. The run-time type name itself is mangled on this platform.
#pragma once

#include <string>
#include <typeinfo>

namespace R37
{
std::string ReadableTypeName(const std::type_info& type);
std::string ReadableTypeName(const char* mangledName);
}
