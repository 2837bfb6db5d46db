#include "curves/nurbs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxDegree = 64;

std::vector<double> ClampedUniformKnots(int count, int degree) {
    std::vector<double> knots;
    const int spans = count - degree;
    for (int i = 0; i <= degree; ++i) knots.push_back(0.0);
    for (int i = 1; i < spans; ++i) knots.push_back(static_cast<double>(i) / spans);
    for (int i = 0; i <= degree; ++i) knots.push_back(1.0);
    return knots;
}

}  // namespace

bool NormaliseNurbs(NurbsCurve& c, std::string& why) {
    const int count = static_cast<int>(c.controlpoints.size());
    if (count < 2) {
        why = "fewer than two control points";
        return false;
    }
    for (const Point& p : c.controlpoints) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            why = "a control point is not finite";
            return false;
        }
    }
    const bool knotsfit = c.knots.size() == static_cast<std::size_t>(count + c.degree + 1);
    if (c.degree < 1 || c.degree > kMaxDegree || c.degree >= count || !knotsfit) {
        // Without a matching knot vector the stated degree cannot be trusted either.
        if (!knotsfit || c.degree < 1) c.degree = std::min(3, count - 1);
        c.degree = std::max(1, std::min({c.degree, count - 1, kMaxDegree}));
        if (c.knots.size() != static_cast<std::size_t>(count + c.degree + 1)) {
            c.knots = ClampedUniformKnots(count, c.degree);
        }
    }
    for (std::size_t i = 0; i < c.knots.size(); ++i) {
        if (!std::isfinite(c.knots[i]) || (i > 0 && c.knots[i] < c.knots[i - 1])) {
            why = "the knots are not a non-decreasing sequence of numbers";
            return false;
        }
    }
    if (!(DomainEnd(c) > DomainStart(c))) {
        why = "the knots leave no parameter range";
        return false;
    }
    if (!c.weights.empty()) {
        bool ones = true;
        bool usable = c.weights.size() == c.controlpoints.size();
        for (double w : c.weights) {
            usable = usable && std::isfinite(w) && w > 0.0;
            ones = ones && w == 1.0;
        }
        if (!usable || ones) c.weights.clear();
    }
    return true;
}

double DomainStart(const NurbsCurve& c) { return c.knots[static_cast<std::size_t>(c.degree)]; }
double DomainEnd(const NurbsCurve& c) { return c.knots[c.controlpoints.size()]; }

int FindSpan(const NurbsCurve& c, double u) {
    const int n = static_cast<int>(c.controlpoints.size()) - 1;
    const int p = c.degree;
    if (u >= c.knots[static_cast<std::size_t>(n + 1)]) {
        // The last non-empty span holds the domain's end.
        int span = n;
        while (span > p && c.knots[static_cast<std::size_t>(span)] ==
                               c.knots[static_cast<std::size_t>(span + 1)]) {
            --span;
        }
        return span;
    }
    if (u <= c.knots[static_cast<std::size_t>(p)]) {
        int span = p;
        while (span < n && c.knots[static_cast<std::size_t>(span + 1)] <=
                               c.knots[static_cast<std::size_t>(p)]) {
            ++span;
        }
        return span;
    }
    // Binary search: the last i in [p, n] with knots[i] <= u.
    const auto first = c.knots.begin() + p;
    const auto last = c.knots.begin() + n + 1;
    return static_cast<int>(std::upper_bound(first, last, u) - c.knots.begin()) - 1;
}

void BasisFunctions(const NurbsCurve& c, int span, double u, double* out) {
    const int p = c.degree;
    double left[kMaxDegree + 1], right[kMaxDegree + 1];
    out[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - c.knots[static_cast<std::size_t>(span + 1 - j)];
        right[j] = c.knots[static_cast<std::size_t>(span + j)] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double denominator = right[r + 1] + left[j - r];
            const double temp = denominator != 0.0 ? out[r] / denominator : 0.0;
            out[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        out[j] = saved;
    }
}

Point EvaluateNurbs(const NurbsCurve& c, double u) {
    const int span = FindSpan(c, u);
    double basis[kMaxDegree + 1];
    BasisFunctions(c, span, u, basis);
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
    const bool rational = !c.weights.empty();
    for (int j = 0; j <= c.degree; ++j) {
        const std::size_t k = static_cast<std::size_t>(span - c.degree + j);
        const double b = rational ? basis[j] * c.weights[k] : basis[j];
        const Point& p = c.controlpoints[k];
        x += b * p.x;
        y += b * p.y;
        z += b * p.z;
        w += b;
    }
    if (rational || w != 1.0) {
        if (w == 0.0) return c.controlpoints[static_cast<std::size_t>(span)];
        return {x / w, y / w, z / w};
    }
    return {x, y, z};
}

NurbsCurve InterpolatePoints(const std::vector<Point>& input, int degree) {
    // Repeated points give equal parameters and a singular system: each point once.
    std::vector<Point> points;
    for (const Point& p : input) {
        if (points.empty() || Length(Sub(p, points.back())) > 0.0) points.push_back(p);
    }
    NurbsCurve curve;
    const int count = static_cast<int>(points.size());
    if (count < 2) return curve;
    const int p = std::max(1, std::min({degree, count - 1, kMaxDegree}));
    // Chord-length parameters in [0, 1].
    std::vector<double> params(points.size(), 0.0);
    double total = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        total += Length(Sub(points[i], points[i - 1]));
        params[i] = total;
    }
    for (double& t : params) t /= total;
    params.back() = 1.0;
    // Knots by averaging the parameters (The NURBS Book, 9.8).
    curve.degree = p;
    curve.knots.assign(static_cast<std::size_t>(count + p + 1), 0.0);
    for (int j = 1; j < count - p; ++j) {
        double sum = 0.0;
        for (int i = j; i < j + p; ++i) sum += params[static_cast<std::size_t>(i)];
        curve.knots[static_cast<std::size_t>(j + p)] = sum / p;
    }
    for (int i = 0; i <= p; ++i) curve.knots[static_cast<std::size_t>(count + i)] = 1.0;
    curve.controlpoints.assign(points.size(), Point{});
    // The collocation matrix is banded: row k has its non-zeros in columns span-p .. span.
    // Gaussian elimination without pivoting is stable for it (it is totally positive).
    const int width = 2 * p + 1;
    std::vector<double> band(static_cast<std::size_t>(count * width), 0.0);
    auto at = [&](int row, int col) -> double& {
        return band[static_cast<std::size_t>(row * width + (col - row + p))];
    };
    std::vector<Point> rhs = points;
    double basis[kMaxDegree + 1];
    for (int k = 0; k < count; ++k) {
        const double u = params[static_cast<std::size_t>(k)];
        const int span = FindSpan(curve, u);
        BasisFunctions(curve, span, u, basis);
        for (int j = 0; j <= p; ++j) {
            const int col = span - p + j;
            if (col - k >= -p && col - k <= p) at(k, col) = basis[j];
        }
    }
    for (int k = 0; k < count; ++k) {
        const double pivot = at(k, k);
        if (pivot == 0.0) return NurbsCurve();
        for (int row = k + 1; row <= std::min(count - 1, k + p); ++row) {
            const double factor = at(row, k) / pivot;
            if (factor == 0.0) continue;
            for (int col = k; col <= std::min(count - 1, k + p); ++col) {
                at(row, col) -= factor * at(k, col);
            }
            rhs[static_cast<std::size_t>(row)] =
                Sub(rhs[static_cast<std::size_t>(row)],
                    Scale(rhs[static_cast<std::size_t>(k)], factor));
        }
    }
    for (int k = count - 1; k >= 0; --k) {
        Point sum = rhs[static_cast<std::size_t>(k)];
        for (int col = k + 1; col <= std::min(count - 1, k + p); ++col) {
            sum = Sub(sum, Scale(curve.controlpoints[static_cast<std::size_t>(col)], at(k, col)));
        }
        curve.controlpoints[static_cast<std::size_t>(k)] = Scale(sum, 1.0 / at(k, k));
    }
    // The ends are the fit points themselves, not their solved copies.
    curve.controlpoints.front() = points.front();
    curve.controlpoints.back() = points.back();
    return curve;
}
