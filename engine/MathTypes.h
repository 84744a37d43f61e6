// Value types shared by every reader and writer. In JSON each is an array or an object of named members.
#pragma once

namespace R37
{
struct Vec2
{
    float x = 0.0f;
    float y = 0.0f;
};

struct Vec4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};
}
