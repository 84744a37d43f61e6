/*
 * Turns a compiler-mangled type name into readable C++ with the ABI demangler, and returns the
 * input unchanged when demangling fails.
 */
#include "engine/TypeName.h"

#include <cstdlib>

#include <cxxabi.h>

namespace R37
{
std::string ReadableTypeName(const char* mangledName)
{
    int status = 0;
    // With no buffer given, the demangler allocates the result with malloc; freeing null after a
    // failure does nothing.
    char* readable = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    std::string name = (status == 0 && readable) ? readable : mangledName;
    std::free(readable);
    return name;
}

std::string ReadableTypeName(const std::type_info& type)
{
    return ReadableTypeName(type.name());
}
}
