// Matrix4: the engine's one 4x4 matrix, 16 floats stored as four rows of four, and the few builders the
// camera needs. Our own small header (no outside math library), used by every engine file.
// Two conventions meet here, on purpose:
//  - matrices handed to the shaders are stored so the vertex shader computes q = M * (x, y, 0, 1) with the
//    stored rows (column vectors): the transform and the transposed camera product;
//  - the builders below (LookAtLH ... OrthographicLH) follow the row-vector convention (p' = p * M), in
//    which the camera composes its product before transposing it.
// Multiply is the plain row-by-column product, valid in both.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace R37
{
struct Matrix4
{
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4 Identity() { return Matrix4{}; }
    static Matrix4 Zero()
    {
        Matrix4 zero;
        for (auto& row : zero.m)
            for (float& value : row)
                value = 0.0f;
        return zero;
    }

    // Row-vector builders.
    // A point (x, y) becomes (x cos a - y sin a, x sin a + y cos a).
    static Matrix4 RotationZ(float radians)
    {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        Matrix4 r;
        r.m[0][0] = c;
        r.m[0][1] = s;
        r.m[1][0] = -s;
        r.m[1][1] = c;
        return r;
    }
    static Matrix4 Scaling(float x, float y, float z)
    {
        Matrix4 r;
        r.m[0][0] = x;
        r.m[1][1] = y;
        r.m[2][2] = z;
        return r;
    }
    static Matrix4 Translation(float x, float y, float z)
    {
        Matrix4 r;
        r.m[3][0] = x;
        r.m[3][1] = y;
        r.m[3][2] = z;
        return r;
    }
    // Left-handed look-at: the eye at the origin looking down +z, up along +y.
    static Matrix4 LookAtLH(const float eye[3], const float focus[3], const float up[3])
    {
        float zAxis[3] = {focus[0] - eye[0], focus[1] - eye[1], focus[2] - eye[2]};
        Normalize(zAxis);
        float xAxis[3];
        Cross(up, zAxis, xAxis);
        Normalize(xAxis);
        float yAxis[3];
        Cross(zAxis, xAxis, yAxis);
        Matrix4 r;
        for (int i = 0; i < 3; ++i)
        {
            r.m[i][0] = xAxis[i];
            r.m[i][1] = yAxis[i];
            r.m[i][2] = zAxis[i];
        }
        r.m[3][0] = -Dot(xAxis, eye);
        r.m[3][1] = -Dot(yAxis, eye);
        r.m[3][2] = -Dot(zAxis, eye);
        return r;
    }
    static Matrix4 OrthographicLH(float width, float height, float nearZ, float farZ)
    {
        const float range = 1.0f / (farZ - nearZ);
        Matrix4 r;
        r.m[0][0] = 2.0f / width;
        r.m[1][1] = 2.0f / height;
        r.m[2][2] = range;
        r.m[3][2] = -range * nearZ;
        return r;
    }

    Matrix4 operator*(const Matrix4& right) const
    {
        Matrix4 product = Zero();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    product.m[i][j] += m[i][k] * right.m[k][j];
        return product;
    }
    Matrix4 Transposed() const
    {
        Matrix4 t;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                t.m[i][j] = m[j][i];
        return t;
    }

private:
    static float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    static void Cross(const float a[3], const float b[3], float out[3])
    {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    }
    static void Normalize(float v[3])
    {
        const float length = std::sqrt(Dot(v, v));
        if (length > 0.0f)
            for (int i = 0; i < 3; ++i)
                v[i] /= length;
    }
};
static_assert(sizeof(Matrix4) == 64, "the shaders read 16 packed floats");

// Float to int that saturates instead of invoking undefined behaviour: NaN gives 0, infinities and huge
// values the nearest bound. Used wherever a size or an index comes from a float (zoom 0, scale 0...).
inline int32_t SaturateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
}
