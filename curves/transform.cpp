/*
 * Builds and combines the affine maps that place entity coordinates in the world. Each factory
 * starts from the identity Affine and sets only the entries it needs, After composes two maps, and
 * ObjectToWorld derives an orthonormal frame from an extrusion direction.
 */
#include "curves/transform.h"

#include <cmath>

#include "base/portable_math.h"

Affine Affine::After(const Affine& first) const {
    Affine r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Row i of this times column j of first; the translation adds this's linear part
            // applied to first's translation, so first acts on a point before this does.
            r.m[i][j] = m[i][0] * first.m[0][j] + m[i][1] * first.m[1][j] + m[i][2] * first.m[2][j];
        }
        r.t[i] = m[i][0] * first.t[0] + m[i][1] * first.t[1] + m[i][2] * first.t[2] + t[i];
    }
    return r;
}

double Affine::Determinant() const {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Affine Affine::Translation(double x, double y, double z) {
    Affine a;
    a.t[0] = x;
    a.t[1] = y;
    a.t[2] = z;
    return a;
}

Affine Affine::Scaling(double x, double y, double z) {
    Affine a;
    a.m[0][0] = x;
    a.m[1][1] = y;
    a.m[2][2] = z;
    return a;
}

Affine Affine::RotationZ(double radians) {
    Affine a;
    const double c = portable::Cos(radians), s = portable::Sin(radians);
    a.m[0][0] = c;
    a.m[0][1] = -s;
    a.m[1][0] = s;
    a.m[1][1] = c;
    return a;
}

Affine Affine::ObjectToWorld(const Point& extrusion) {
    const double length = Length(extrusion);
    if (!(length > 0.0) || !std::isfinite(length)) return Affine();
    const Point az = Scale(extrusion, 1.0 / length);
    // The usual case keeps its exact identity, so flat drawings see no rounding at all.
    if (az.x == 0.0 && az.y == 0.0 && az.z > 0.0) return Affine();
    // With x and y both under 1/64, the extrusion is close to world z, so the cross product with z
    // would be short and imprecise; world y is used instead.
    const double limit = 1.0 / 64.0;
    const Point worldaxis =
        (std::fabs(az.x) < limit && std::fabs(az.y) < limit) ? Point{0, 1, 0} : Point{0, 0, 1};
    Point ax = Cross(worldaxis, az);
    ax = Scale(ax, 1.0 / Length(ax));
    Point ay = Cross(az, ax);
    ay = Scale(ay, 1.0 / Length(ay));
    Affine a;
    const Point axes[3] = {ax, ay, az};
    // The unit axes become the columns, so object x, y and z map to ax, ay and az.
    for (int j = 0; j < 3; ++j) {
        a.m[0][j] = axes[j].x;
        a.m[1][j] = axes[j].y;
        a.m[2][j] = axes[j].z;
    }
    return a;
}
