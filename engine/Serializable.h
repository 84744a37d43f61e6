// Serializable: the interface every engine object reads its settings through and writes them back with.
#pragma once

namespace R37
{
class Stream;

class Serializable
{
public:
    virtual void Read(Stream& stream);
    virtual void Write(Stream& stream);
    virtual ~Serializable() = default;
};
}
