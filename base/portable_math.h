// Trigonometry and hypot that give the same bits on every build. The C libraries differ in
// the last bit now and then (glibc on the desktop, musl in the WebAssembly build), and the
// whole-drawing mode's flattening and routing turn one such bit into another point or another
// order of runs; with these routines the desktop, the command-line tool and the web page write
// the same pattern for the same drawing. They are musl's (from FreeBSD's msun, after Sun's
// fdlibm), so the WebAssembly build computes what its own C library computes, and are plain
// double arithmetic: compiled without contraction into fused multiply-adds, they round the
// same way everywhere. Errors are below one unit in the last place, as the C libraries'.
//
// The default conversion keeps the C library's functions: its output is checked against
// the desktop's bit for bit.
#pragma once

namespace portable {

double Sin(double x);
double Cos(double x);
// Sin(x) and Cos(x), bit for bit, with one reduction of x by pi/2 for both.
void SinCos(double x, double& s, double& c);
double Tan(double x);
double Atan(double x);
double Atan2(double y, double x);
double Acos(double x);
double Hypot(double x, double y);

}  // namespace portable
