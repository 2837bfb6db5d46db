// The routines of portable_math.h, taken from musl's src/math (sin.c, cos.c, tan.c, __sin.c,
// __cos.c, __tan.c, __rem_pio2.c, __rem_pio2_large.c, atan.c, atan2.c, acos.c, hypot.c) and
// written as C++ with the same operations in the same order. Only what sets the floating-point
// exception flags is left out: it never changes a result.
//
// musl is under the MIT licence:
//
//   Copyright © 2005-2020 Rich Felker, et al.
//
//   Permission is hereby granted, free of charge, to any person obtaining a copy of this
//   software and associated documentation files (the "Software"), to deal in the Software
//   without restriction, including without limitation the rights to use, copy, modify, merge,
//   publish, distribute, sublicense, and/or sell copies of the Software, and to permit persons
//   to whom the Software is furnished to do so, subject to the following conditions:
//
//   The above copyright notice and this permission notice shall be included in all copies or
//   substantial portions of the Software.
//
//   THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED,
//   INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR
//   PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE
//   FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR
//   OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER
//   DEALINGS IN THE SOFTWARE.
//
// Their own notice, which musl keeps:
//
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//   Developed at SunSoft, a Sun Microsystems, Inc. business.
//   Permission to use, copy, modify, and distribute this software is freely granted, provided
//   that this notice is preserved.
//
// (tan and its kernel: Copyright 2004 Sun Microsystems, Inc. All Rights Reserved, with the
// same permission.)
//
// Every multiply and add here must round on its own: the build compiles this file with
// -ffp-contract=off (see base/CMakeLists.txt), and double arithmetic on x86-64 (SSE2) and
// WebAssembly has no wider intermediate precision.
#include "base/portable_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace portable {
namespace {

std::uint64_t Bits(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

double FromBits(std::uint64_t u) {
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

std::uint32_t HighWord(double x) { return static_cast<std::uint32_t>(Bits(x) >> 32); }
std::uint32_t LowWord(double x) { return static_cast<std::uint32_t>(Bits(x)); }
double WithLowWordZero(double x) { return FromBits(Bits(x) & 0xffffffff00000000ULL); }

// sin on [-pi/4, pi/4]; x + y is the argument (y its tail when iy is 1).
double KernelSin(double x, double y, int iy) {
    const double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                 S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                 S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double w = z * z;
    const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
    const double v = z * x;
    if (iy == 0) return x + v * (S1 + z * r);
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos on [-pi/4, pi/4].
double KernelCos(double x, double y) {
    const double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                 C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                 C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double z = x * x;
    double w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z;
    w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// tan on [-pi/4, pi/4], or -1/tan when odd is 1.
double KernelTan(double x, double y, int odd) {
    static const double T[] = {
        3.33333333333334091986e-01, 1.33333333333201242699e-01, 5.39682539762260521377e-02,
        2.18694882948595424599e-02, 8.86323982359930005737e-03, 3.59207910759131235356e-03,
        1.45620945432529025516e-03, 5.88041240820264096874e-04, 2.46463134818469906812e-04,
        7.81794442939557092300e-05, 7.14072491382608190305e-05, -1.85586374855275456654e-05,
        2.59073051863633712884e-05,
    };
    const double pio4 = 7.85398163397448278999e-01, pio4lo = 3.06161699786838301793e-17;
    const std::uint32_t hx = HighWord(x);
    const bool big = (hx & 0x7fffffff) >= 0x3FE59428;  // |x| >= 0.6744
    bool sign = false;
    if (big) {
        sign = (hx >> 31) != 0;
        if (sign) {
            x = -x;
            y = -y;
        }
        x = (pio4 - x) + (pio4lo - y);
        y = 0.0;
    }
    const double z = x * x;
    double w = z * z;
    double r = T[1] + w * (T[3] + w * (T[5] + w * (T[7] + w * (T[9] + w * T[11]))));
    double v = z * (T[2] + w * (T[4] + w * (T[6] + w * (T[8] + w * (T[10] + w * T[12])))));
    double s = z * x;
    r = y + z * (s * (r + v) + y) + s * T[0];
    w = x + r;
    if (big) {
        s = 1 - 2 * odd;
        v = s - 2.0 * (x + (r - w * w / (w + s)));
        return sign ? -v : v;
    }
    if (!odd) return w;
    // -1.0/(x+r) has up to 2ulp error, so compute it accurately.
    const double w0 = WithLowWordZero(w);
    v = r - (w0 - x);  // w0+v = r+x
    const double a = -1.0 / w;
    const double a0 = WithLowWordZero(a);
    return a0 + a * (1.0 + a0 * w0 + a0 * v);
}

// The bits of 2/pi, 24 at a time: enough for any double.
const std::int32_t ipio2[] = {
    0xA2F983, 0x6E4E44, 0x1529FC, 0x2757D1, 0xF534DD, 0xC0DB62, 0x95993C, 0x439041, 0xFE5163,
    0xABDEBB, 0xC561B7, 0x246E3A, 0x424DD2, 0xE00649, 0x2EEA09, 0xD1921C, 0xFE1DEB, 0x1CB129,
    0xA73EE8, 0x8235F5, 0x2EBB44, 0x84E99C, 0x7026B4, 0x5F7E41, 0x3991D6, 0x398353, 0x39F49C,
    0x845F8B, 0xBDF928, 0x3B1FF8, 0x97FFDE, 0x05980F, 0xEF2F11, 0x8B5A0A, 0x6D1F6D, 0x367ECF,
    0x27CB09, 0xB74F46, 0x3F669E, 0x5FEA2D, 0x7527BA, 0xC7EBE5, 0xF17B3D, 0x0739F7, 0x8A5292,
    0xEA6BFB, 0x5FB11F, 0x8D5D08, 0x560330, 0x46FC7B, 0x6BABF0, 0xCFBC20, 0x9AF436, 0x1DA9E3,
    0x91615E, 0xE61B08, 0x659985, 0x5F14A0, 0x68408D, 0xFFD880, 0x4D7327, 0x310606, 0x1556CA,
    0x73A8C9, 0x60E27B, 0xC08C6B,
};

const double PIo2[] = {
    1.57079625129699707031e+00, 7.54978941586159635335e-08, 5.39030252995776476554e-15,
    3.28200341580791294123e-22, 1.27065575308067607349e-29, 1.22933308981111328932e-36,
    2.73370053816464559624e-44, 2.16741683877804819444e-51,
};

// x (nx 24-bit pieces, the first scaled by 2^e0) less the nearest multiple n of pi/2, as
// y[0] + y[1]; n modulo 8. The double-precision case of musl's __rem_pio2_large.
int RemPio2Large(const double* x, double* y, int e0, int nx) {
    std::int32_t jz, jx, jv, jp, jk, carry, n, iq[20], i, j, k, m, q0, ih;
    double z, fw, f[20] = {}, fq[20] = {}, q[20] = {};

    jk = 4;
    jp = jk;

    jx = nx - 1;
    jv = (e0 - 3) / 24;
    if (jv < 0) jv = 0;
    q0 = e0 - 24 * (jv + 1);

    j = jv - jx;
    m = jx + jk;
    for (i = 0; i <= m; i++, j++) f[i] = j < 0 ? 0.0 : static_cast<double>(ipio2[j]);

    for (i = 0; i <= jk; i++) {
        for (j = 0, fw = 0.0; j <= jx; j++) fw += x[j] * f[jx + i - j];
        q[i] = fw;
    }

    jz = jk;
    for (;;) {
        // Distill q[] into iq[] reversingly.
        for (i = 0, j = jz, z = q[jz]; j > 0; i++, j--) {
            fw = static_cast<double>(static_cast<std::int32_t>(0x1p-24 * z));
            iq[i] = static_cast<std::int32_t>(z - 0x1p24 * fw);
            z = q[j - 1] + fw;
        }

        z = std::scalbn(z, q0);
        z -= 8.0 * std::floor(z * 0.125);
        n = static_cast<std::int32_t>(z);
        z -= static_cast<double>(n);
        ih = 0;
        if (q0 > 0) {
            i = iq[jz - 1] >> (24 - q0);
            n += i;
            iq[jz - 1] -= i << (24 - q0);
            ih = iq[jz - 1] >> (23 - q0);
        } else if (q0 == 0) {
            ih = iq[jz - 1] >> 23;
        } else if (z >= 0.5) {
            ih = 2;
        }

        if (ih > 0) {
            n += 1;
            carry = 0;
            for (i = 0; i < jz; i++) {
                j = iq[i];
                if (carry == 0) {
                    if (j != 0) {
                        carry = 1;
                        iq[i] = 0x1000000 - j;
                    }
                } else {
                    iq[i] = 0xffffff - j;
                }
            }
            if (q0 > 0) {
                switch (q0) {
                    case 1:
                        iq[jz - 1] &= 0x7fffff;
                        break;
                    case 2:
                        iq[jz - 1] &= 0x3fffff;
                        break;
                }
            }
            if (ih == 2) {
                z = 1.0 - z;
                if (carry != 0) z -= std::scalbn(1.0, q0);
            }
        }

        // Recompute with more terms when the result cancelled to zero.
        if (z == 0.0) {
            j = 0;
            for (i = jz - 1; i >= jk; i--) j |= iq[i];
            if (j == 0) {
                for (k = 1; iq[jk - k] == 0; k++) {
                }
                for (i = jz + 1; i <= jz + k; i++) {
                    f[jx + i] = static_cast<double>(ipio2[jv + i]);
                    for (j = 0, fw = 0.0; j <= jx; j++) fw += x[j] * f[jx + i - j];
                    q[i] = fw;
                }
                jz += k;
                continue;
            }
        }
        break;
    }

    if (z == 0.0) {
        jz -= 1;
        q0 -= 24;
        while (iq[jz] == 0) {
            jz--;
            q0 -= 24;
        }
    } else {
        z = std::scalbn(z, -q0);
        if (z >= 0x1p24) {
            fw = static_cast<double>(static_cast<std::int32_t>(0x1p-24 * z));
            iq[jz] = static_cast<std::int32_t>(z - 0x1p24 * fw);
            jz += 1;
            q0 += 24;
            iq[jz] = static_cast<std::int32_t>(fw);
        } else {
            iq[jz] = static_cast<std::int32_t>(z);
        }
    }

    fw = std::scalbn(1.0, q0);
    for (i = jz; i >= 0; i--) {
        q[i] = fw * static_cast<double>(iq[i]);
        fw *= 0x1p-24;
    }

    for (i = jz; i >= 0; i--) {
        for (fw = 0.0, k = 0; k <= jp && k <= jz - i; k++) fw += PIo2[k] * q[i + k];
        fq[jz - i] = fw;
    }

    fw = 0.0;
    for (i = jz; i >= 0; i--) fw += fq[i];
    y[0] = ih == 0 ? fw : -fw;
    fw = fq[0] - fw;
    for (i = 1; i <= jz; i++) fw += fq[i];
    y[1] = ih == 0 ? fw : -fw;
    return n & 7;
}

// x less the nearest multiple n of pi/2, as y[0] + y[1]; n.
int RemPio2(double x, double* y) {
    const double toint = 1.5 / 2.220446049250313080847e-16;  // 1.5 / DBL_EPSILON
    const double pio4 = 0x1.921fb54442d18p-1;
    const double invpio2 = 6.36619772367581382433e-01;
    const double pio2_1 = 1.57079632673412561417e+00;
    const double pio2_1t = 6.07710050650619224932e-11;
    const double pio2_2 = 6.07710050630396597660e-11;
    const double pio2_2t = 2.02226624879595063154e-21;
    const double pio2_3 = 2.02226624871116645580e-21;
    const double pio2_3t = 8.47842766036889956997e-32;

    const std::uint64_t u = Bits(x);
    const bool sign = (u >> 63) != 0;
    const std::uint32_t ix = static_cast<std::uint32_t>(u >> 32) & 0x7fffffff;

    // Near a small multiple k of pi/2 (but not so near that it cancels): one subtraction.
    auto nearby = [&](int k) {
        const double z = sign ? x + k * pio2_1 : x - k * pio2_1;
        if (!sign) {
            y[0] = z - k * pio2_1t;
            y[1] = (z - y[0]) - k * pio2_1t;
            return k;
        }
        y[0] = z + k * pio2_1t;
        y[1] = (z - y[0]) + k * pio2_1t;
        return -k;
    };

    bool medium = false;
    if (ix <= 0x400f6a7a) {  // |x| ~<= 5pi/4
        if ((ix & 0xfffff) == 0x921fb) {
            medium = true;  // |x| ~= pi/2 or 2pi/2
        } else {
            return nearby(ix <= 0x4002d97c ? 1 : 2);  // |x| ~<= 3pi/4
        }
    } else if (ix <= 0x401c463b) {  // |x| ~<= 9pi/4
        if (ix <= 0x4015fdbc) {     // |x| ~<= 7pi/4
            if (ix == 0x4012d97c) {
                medium = true;  // |x| ~= 3pi/2
            } else {
                return nearby(3);
            }
        } else if (ix == 0x401921fb) {
            medium = true;  // |x| ~= 4pi/2
        } else {
            return nearby(4);
        }
    }
    if (medium || ix < 0x413921fb) {  // |x| ~< 2^20*(pi/2)
        double fn = x * invpio2 + toint - toint;
        int n = static_cast<std::int32_t>(fn);
        double r = x - fn * pio2_1;
        double w = fn * pio2_1t;  // 1st round, good to 85 bits
        // Matters with directed rounding.
        if (r - w < -pio4) {
            n--;
            fn--;
            r = x - fn * pio2_1;
            w = fn * pio2_1t;
        } else if (r - w > pio4) {
            n++;
            fn++;
            r = x - fn * pio2_1;
            w = fn * pio2_1t;
        }
        y[0] = r - w;
        const int ex = static_cast<int>(ix >> 20);
        int ey = static_cast<int>(Bits(y[0]) >> 52 & 0x7ff);
        if (ex - ey > 16) {  // 2nd round, good to 118 bits
            double t = r;
            w = fn * pio2_2;
            r = t - w;
            w = fn * pio2_2t - ((t - r) - w);
            y[0] = r - w;
            ey = static_cast<int>(Bits(y[0]) >> 52 & 0x7ff);
            if (ex - ey > 49) {  // 3rd round, good to 151 bits, covers all cases
                t = r;
                w = fn * pio2_3;
                r = t - w;
                w = fn * pio2_3t - ((t - r) - w);
                y[0] = r - w;
            }
        }
        y[1] = (r - y[0]) - w;
        return n;
    }

    if (ix >= 0x7ff00000) {  // inf or NaN
        y[0] = y[1] = x - x;
        return 0;
    }
    // z = scalbn(|x|, -ilogb(x) + 23), cut into 24-bit pieces.
    double z = FromBits((u & (~0ULL >> 12)) | (static_cast<std::uint64_t>(0x3ff + 23) << 52));
    double tx[3], ty[2];
    int i;
    for (i = 0; i < 2; i++) {
        tx[i] = static_cast<double>(static_cast<std::int32_t>(z));
        z = (z - tx[i]) * 0x1p24;
    }
    tx[i] = z;
    while (tx[i] == 0.0) i--;  // skip zero terms; the first is not zero
    const int n = RemPio2Large(tx, ty, static_cast<int>(ix >> 20) - (0x3ff + 23), i + 1);
    if (sign) {
        y[0] = -ty[0];
        y[1] = -ty[1];
        return -n;
    }
    y[0] = ty[0];
    y[1] = ty[1];
    return n;
}

double AcosR(double z) {
    const double pS0 = 1.66666666666666657415e-01, pS1 = -3.25565818622400915405e-01,
                 pS2 = 2.01212532134862925881e-01, pS3 = -4.00555345006794114027e-02,
                 pS4 = 7.91534994289814532176e-04, pS5 = 3.47933107596021167570e-05,
                 qS1 = -2.40339491173441421878e+00, qS2 = 2.02094576023350569471e+00,
                 qS3 = -6.88283971605453293030e-01, qS4 = 7.70381505559019352791e-02;
    const double p = z * (pS0 + z * (pS1 + z * (pS2 + z * (pS3 + z * (pS4 + z * pS5)))));
    const double q = 1.0 + z * (qS1 + z * (qS2 + z * (qS3 + z * qS4)));
    return p / q;
}

// x * x as hi + lo exactly (Dekker's split, no fused multiply-add).
void Square(double& hi, double& lo, double x) {
    const double xc = x * (0x1p27 + 1);
    const double xh = x - xc + xc;
    const double xl = x - xh;
    hi = x * x;
    lo = xh * xh - hi + 2 * xh * xl + xl * xl;
}

}  // namespace

double Sin(double x) {
    const std::uint32_t ix = HighWord(x) & 0x7fffffff;
    if (ix <= 0x3fe921fb) {             // |x| ~< pi/4
        if (ix < 0x3e500000) return x;  // |x| < 2**-26
        return KernelSin(x, 0.0, 0);
    }
    if (ix >= 0x7ff00000) return x - x;  // inf or NaN
    double y[2];
    const unsigned n = static_cast<unsigned>(RemPio2(x, y));
    switch (n & 3) {
        case 0:
            return KernelSin(y[0], y[1], 1);
        case 1:
            return KernelCos(y[0], y[1]);
        case 2:
            return -KernelSin(y[0], y[1], 1);
        default:
            return -KernelCos(y[0], y[1]);
    }
}

double Cos(double x) {
    const std::uint32_t ix = HighWord(x) & 0x7fffffff;
    if (ix <= 0x3fe921fb) {               // |x| ~< pi/4
        if (ix < 0x3e46a09e) return 1.0;  // |x| < 2**-27 * sqrt(2)
        return KernelCos(x, 0);
    }
    if (ix >= 0x7ff00000) return x - x;
    double y[2];
    const unsigned n = static_cast<unsigned>(RemPio2(x, y));
    switch (n & 3) {
        case 0:
            return KernelCos(y[0], y[1]);
        case 1:
            return -KernelSin(y[0], y[1], 1);
        case 2:
            return -KernelCos(y[0], y[1]);
        default:
            return KernelSin(y[0], y[1], 1);
    }
}

void SinCos(double x, double& s, double& c) {
    const std::uint32_t ix = HighWord(x) & 0x7fffffff;
    if (ix <= 0x3fe921fb) {  // |x| ~< pi/4: each as Sin and Cos take it
        s = ix < 0x3e500000 ? x : KernelSin(x, 0.0, 0);
        c = ix < 0x3e46a09e ? 1.0 : KernelCos(x, 0);
        return;
    }
    if (ix >= 0x7ff00000) {
        s = c = x - x;
        return;
    }
    double y[2];
    const unsigned n = static_cast<unsigned>(RemPio2(x, y));
    const double sine = KernelSin(y[0], y[1], 1), cosine = KernelCos(y[0], y[1]);
    switch (n & 3) {
        case 0:
            s = sine, c = cosine;
            break;
        case 1:
            s = cosine, c = -sine;
            break;
        case 2:
            s = -sine, c = -cosine;
            break;
        default:
            s = -cosine, c = sine;
    }
}

double Tan(double x) {
    const std::uint32_t ix = HighWord(x) & 0x7fffffff;
    if (ix <= 0x3fe921fb) {             // |x| ~< pi/4
        if (ix < 0x3e400000) return x;  // |x| < 2**-27
        return KernelTan(x, 0.0, 0);
    }
    if (ix >= 0x7ff00000) return x - x;
    double y[2];
    const unsigned n = static_cast<unsigned>(RemPio2(x, y));
    return KernelTan(y[0], y[1], static_cast<int>(n & 1));
}

double Atan(double x) {
    static const double atanhi[] = {
        4.63647609000806093515e-01,
        7.85398163397448278999e-01,
        9.82793723247329054082e-01,
        1.57079632679489655800e+00,
    };
    static const double atanlo[] = {
        2.26987774529616870924e-17,
        3.06161699786838301793e-17,
        1.39033110312309984516e-17,
        6.12323399573676603587e-17,
    };
    static const double aT[] = {
        3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
        -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
        6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
        -3.65315727442169155270e-02, 1.62858201153657823623e-02,
    };
    std::uint32_t ix = HighWord(x);
    const bool sign = (ix >> 31) != 0;
    ix &= 0x7fffffff;
    int id;
    if (ix >= 0x44100000) {  // |x| >= 2^66
        if (std::isnan(x)) return x;
        const double z = atanhi[3] + 0x1p-120f;
        return sign ? -z : z;
    }
    if (ix < 0x3fdc0000) {              // |x| < 0.4375
        if (ix < 0x3e400000) return x;  // |x| < 2^-27
        id = -1;
    } else {
        x = std::fabs(x);
        if (ix < 0x3ff30000) {      // |x| < 1.1875
            if (ix < 0x3fe60000) {  //  7/16 <= |x| < 11/16
                id = 0;
                x = (2.0 * x - 1.0) / (2.0 + x);
            } else {  // 11/16 <= |x| < 19/16
                id = 1;
                x = (x - 1.0) / (x + 1.0);
            }
        } else {
            if (ix < 0x40038000) {  // |x| < 2.4375
                id = 2;
                x = (x - 1.5) / (1.0 + 1.5 * x);
            } else {  // 2.4375 <= |x| < 2^66
                id = 3;
                x = -1.0 / x;
            }
        }
    }
    double z = x * x;
    const double w = z * z;
    const double s1 =
        z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    if (id < 0) return x - x * (s1 + s2);
    z = atanhi[id] - (x * (s1 + s2) - atanlo[id] - x);
    return sign ? -z : z;
}

double Atan2(double y, double x) {
    const double pi = 3.1415926535897931160E+00, pi_lo = 1.2246467991473531772E-16;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    std::uint32_t ix = HighWord(x), lx = LowWord(x);
    std::uint32_t iy = HighWord(y), ly = LowWord(y);
    if (((ix - 0x3ff00000) | lx) == 0) return Atan(y);            // x = 1.0
    const std::uint32_t m = ((iy >> 31) & 1) | ((ix >> 30) & 2);  // 2*sign(x)+sign(y)
    ix &= 0x7fffffff;
    iy &= 0x7fffffff;

    if ((iy | ly) == 0) {
        switch (m) {
            case 0:
            case 1:
                return y;  // atan(+-0,+anything)=+-0
            case 2:
                return pi;  // atan(+0,-anything) = pi
            default:
                return -pi;  // atan(-0,-anything) =-pi
        }
    }
    if ((ix | lx) == 0) return m & 1 ? -pi / 2 : pi / 2;
    if (ix == 0x7ff00000) {
        if (iy == 0x7ff00000) {
            switch (m) {
                case 0:
                    return pi / 4;
                case 1:
                    return -pi / 4;
                case 2:
                    return 3 * pi / 4;
                default:
                    return -3 * pi / 4;
            }
        }
        switch (m) {
            case 0:
                return 0.0;
            case 1:
                return -0.0;
            case 2:
                return pi;
            default:
                return -pi;
        }
    }
    // |y/x| > 0x1p64
    if (ix + (64 << 20) < iy || iy == 0x7ff00000) return m & 1 ? -pi / 2 : pi / 2;

    // z = atan(|y/x|) without spurious underflow
    double z;
    if ((m & 2) && iy + (64 << 20) < ix) {  // |y/x| < 0x1p-64, x<0
        z = 0;
    } else {
        z = Atan(std::fabs(y / x));
    }
    switch (m) {
        case 0:
            return z;  // atan(+,+)
        case 1:
            return -z;  // atan(-,+)
        case 2:
            return pi - (z - pi_lo);  // atan(+,-)
        default:
            return (z - pi_lo) - pi;  // atan(-,-)
    }
}

double Acos(double x) {
    const double pio2_hi = 1.57079632679489655800e+00, pio2_lo = 6.12323399573676603587e-17;
    const std::uint32_t hx = HighWord(x);
    const std::uint32_t ix = hx & 0x7fffffff;
    if (ix >= 0x3ff00000) {  // |x| >= 1 or nan
        if (((ix - 0x3ff00000) | LowWord(x)) == 0) {
            // acos(1)=0, acos(-1)=pi
            if (hx >> 31) return 2 * pio2_hi + 0x1p-120f;
            return 0;
        }
        return 0 / (x - x);
    }
    if (ix < 0x3fe00000) {                                 // |x| < 0.5
        if (ix <= 0x3c600000) return pio2_hi + 0x1p-120f;  // |x| < 2**-57
        return pio2_hi - (x - (pio2_lo - x * AcosR(x * x)));
    }
    if (hx >> 31) {  // x < -0.5
        const double z = (1.0 + x) * 0.5;
        const double s = std::sqrt(z);
        const double w = AcosR(z) * s - pio2_lo;
        return 2 * (pio2_hi - (s + w));
    }
    // x > 0.5
    const double z = (1.0 - x) * 0.5;
    const double s = std::sqrt(z);
    const double df = WithLowWordZero(s);
    const double c = (z - df * df) / (s + df);
    const double w = AcosR(z) * s + c;
    return 2 * (df + w);
}

double Hypot(double x, double y) {
    std::uint64_t ux = Bits(x) & (~0ULL >> 1), uy = Bits(y) & (~0ULL >> 1);
    // |x| >= |y|
    if (ux < uy) {
        const std::uint64_t ut = ux;
        ux = uy;
        uy = ut;
    }
    const int ex = static_cast<int>(ux >> 52);
    const int ey = static_cast<int>(uy >> 52);
    x = FromBits(ux);
    y = FromBits(uy);
    // hypot(inf,nan) == inf
    if (ey == 0x7ff) return y;
    if (ex == 0x7ff || uy == 0) return x;
    // hypot(x,y) ~= x + y*y/x/2 with inexact for small y/x
    if (ex - ey > 64) return x + y;

    // A precise sqrt argument in nearest rounding mode without overflow: xh*xh must not
    // overflow and xl*xl must not underflow in Square.
    double z = 1;
    if (ex > 0x3ff + 510) {
        z = 0x1p700;
        x *= 0x1p-700;
        y *= 0x1p-700;
    } else if (ey < 0x3ff - 450) {
        z = 0x1p-700;
        x *= 0x1p700;
        y *= 0x1p700;
    }
    double hx, lx, hy, ly;
    Square(hx, lx, x);
    Square(hy, ly, y);
    return z * std::sqrt(ly + lx + hy + hx);
}

}  // namespace portable
