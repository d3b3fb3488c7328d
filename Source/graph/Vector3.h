#pragma once

/** Three floats as vector pins carry them (a translation, three angles in
    degrees or three scale factors). */
struct Vector3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;

    /** Exact comparison; a NaN on either side makes two vectors differ. */
    bool operator== (const Vector3& other) const noexcept { return x == other.x && y == other.y && z == other.z; }
    bool operator!= (const Vector3& other) const noexcept { return ! operator== (other); }
};
