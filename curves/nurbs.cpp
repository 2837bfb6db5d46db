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

namespace {

// One equation of a linear system: coefficients by column, and its right-hand side.
struct Equation {
    std::vector<std::pair<int, double>> terms;
    Point value;
};

// Solves the square system whose equation k has its main term at column k, taking equations
// and columns in `order` (a permutation): in that order the matrix is a band, solved by
// Gaussian elimination with partial pivoting within the band. False when it is singular.
bool SolveBanded(const std::vector<Equation>& equations, const std::vector<int>& order,
                 std::vector<Point>& solution) {
    const int n = static_cast<int>(equations.size());
    // Position of each column (and equation) in the band order.
    std::vector<int> place(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        place[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = k;
    auto equation = [&](int k) -> const Equation& {
        return equations[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
    };
    int lower = 0, upper = 0;
    for (int k = 0; k < n; ++k)
        for (const auto& [col, value] : equation(k).terms) {
            (void)value;
            const int offset = place[static_cast<std::size_t>(col)] - k;
            lower = std::max(lower, -offset);
            upper = std::max(upper, offset);
        }
    // Row r keeps columns r - lower .. r + lower + upper: pivoting widens the upper band.
    const int width = 2 * lower + upper + 1;
    std::vector<double> band(static_cast<std::size_t>(n) * static_cast<std::size_t>(width), 0.0);
    auto at = [&](int row, int col) -> double& {
        return band[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(col - row + lower)];
    };
    std::vector<Point> rhs(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const Equation& e = equation(k);
        for (const auto& [col, value] : e.terms)
            at(k, place[static_cast<std::size_t>(col)]) += value;
        rhs[static_cast<std::size_t>(k)] = e.value;
    }
    for (int k = 0; k < n; ++k) {
        const int last = std::min(n - 1, k + lower);
        int pivot = k;
        for (int r = k + 1; r <= last; ++r)
            if (std::fabs(at(r, k)) > std::fabs(at(pivot, k))) pivot = r;
        if (!(std::fabs(at(pivot, k)) > 0.0)) return false;
        const int end = std::min(n - 1, k + lower + upper);
        if (pivot != k) {
            for (int c = k; c <= end; ++c) std::swap(at(k, c), at(pivot, c));
            std::swap(rhs[static_cast<std::size_t>(k)], rhs[static_cast<std::size_t>(pivot)]);
        }
        for (int r = k + 1; r <= last; ++r) {
            const double factor = at(r, k) / at(k, k);
            if (factor == 0.0) continue;
            for (int c = k; c <= end; ++c) at(r, c) -= factor * at(k, c);
            rhs[static_cast<std::size_t>(r)] = Sub(rhs[static_cast<std::size_t>(r)],
                                                   Scale(rhs[static_cast<std::size_t>(k)], factor));
        }
    }
    std::vector<Point> x(static_cast<std::size_t>(n));
    for (int k = n - 1; k >= 0; --k) {
        Point sum = rhs[static_cast<std::size_t>(k)];
        for (int c = k + 1; c <= std::min(n - 1, k + lower + upper); ++c)
            sum = Sub(sum, Scale(x[static_cast<std::size_t>(c)], at(k, c)));
        x[static_cast<std::size_t>(k)] = Scale(sum, 1.0 / at(k, k));
    }
    solution.assign(static_cast<std::size_t>(n), Point{});
    for (int c = 0; c < n; ++c)
        solution[static_cast<std::size_t>(c)] =
            x[static_cast<std::size_t>(place[static_cast<std::size_t>(c)])];
    return true;
}

}  // namespace

NurbsCurve InterpolateFitPoints(const std::vector<Point>& input, const FitEnds& ends) {
    // Repeated points give equal parameters and a singular system: each point once.
    std::vector<Point> points;
    for (const Point& p : input) {
        if (points.empty() || Length(Sub(p, points.back())) > 0.0) points.push_back(p);
    }
    NurbsCurve curve;
    if (points.size() < 2) return curve;
    const int n = static_cast<int>(points.size()) - 1;  // points Q0 .. Qn
    const int m = n + 3;                                // control points P0 .. P(n+2)
    // Chord-length parameters in [0, 1]; the cubic's inner knots are these parameters.
    std::vector<double> params(points.size(), 0.0);
    double total = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        total += Length(Sub(points[i], points[i - 1]));
        params[i] = total;
    }
    if (!std::isfinite(total)) return curve;
    for (double& t : params) t /= total;
    params.back() = 1.0;
    curve.degree = 3;
    curve.knots.assign(4, 0.0);
    for (int k = 1; k < n; ++k) curve.knots.push_back(params[static_cast<std::size_t>(k)]);
    curve.knots.insert(curve.knots.end(), 4, 1.0);
    const std::vector<double>& u = curve.knots;
    const Point& first = points.front();
    const Point& last = points.back();

    // A tangent's direction, its length the whole chord length: in parameters that run over
    // [0, 1] the curve then moves about as fast as along its chords.
    auto derivative = [total](const Point& tangent, Point& out) {
        const double length = Length(tangent);
        if (!(length > 0.0) || !std::isfinite(length)) return false;
        out = Scale(tangent, total / length);
        return true;
    };
    Point startderivative, endderivative;
    const bool hasstart = ends.hasstart && derivative(ends.start, startderivative);
    const bool hasend = ends.hasend && derivative(ends.end, endderivative);
    const bool periodic =
        ends.closed && !hasstart && !hasend && n >= 3 && Length(Sub(first, last)) == 0.0;

    // Equation k has its main term at control point k.
    std::vector<Equation> equations(static_cast<std::size_t>(m));
    std::vector<int> order(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k) order[static_cast<std::size_t>(k)] = k;
    const double a0 = u[4], b0 = u[5];  // the first two knot spans
    const double a1 = 1.0 - u[static_cast<std::size_t>(m - 1)],
                 b1 = 1.0 - u[static_cast<std::size_t>(m - 2)];  // the last two, from the end
    equations[0] = {{{0, 1.0}}, first};
    equations[static_cast<std::size_t>(m - 1)] = {{{m - 1, 1.0}}, last};
    Equation& start = equations[1];
    Equation& end = equations[static_cast<std::size_t>(m - 2)];
    if (periodic) {
        // C'(0) = C'(1): 3 (P1 - P0) / a0 = 3 (Pm-1 - Pm-2) / a1.
        start = {{{0, -1.0 / a0}, {1, 1.0 / a0}, {m - 2, 1.0 / a1}, {m - 1, -1.0 / a1}}, Point{}};
        // C''(0) = C''(1), each 6 / a ((P2 - P1) / b - (P1 - P0) / a) at its end.
        end = {{{0, 1.0 / (a0 * a0)},
                {1, -1.0 / (a0 * b0) - 1.0 / (a0 * a0)},
                {2, 1.0 / (a0 * b0)},
                {m - 1, -1.0 / (a1 * a1)},
                {m - 2, 1.0 / (a1 * a1) + 1.0 / (a1 * b1)},
                {m - 3, -1.0 / (a1 * b1)}},
               Point{}};
        // The two equations that tie the ends together sit best next to both of them: in the
        // order P0, Pm-1, P1, Pm-2, P2, ... every equation stays within a narrow band.
        for (int k = 0; k < m; ++k)
            order[static_cast<std::size_t>(k)] = k % 2 == 0 ? k / 2 : m - 1 - k / 2;
    } else {
        if (hasstart)
            start = {{{1, 1.0}}, Add(first, Scale(startderivative, a0 / 3.0))};
        else  // (P2 - P1) / b0 = (P1 - P0) / a0
            start = {{{0, b0}, {1, -(a0 + b0)}, {2, a0}}, Point{}};
        if (hasend)
            end = {{{m - 2, 1.0}}, Sub(last, Scale(endderivative, a1 / 3.0))};
        else
            end = {{{m - 1, b1}, {m - 2, -(a1 + b1)}, {m - 3, a1}}, Point{}};
    }
    // FindSpan reads the number of control points.
    curve.controlpoints.assign(static_cast<std::size_t>(m), Point{});
    double basis[kMaxDegree + 1];
    for (int k = 1; k < n; ++k) {
        const double t = params[static_cast<std::size_t>(k)];
        const int span = FindSpan(curve, t);
        BasisFunctions(curve, span, t, basis);
        Equation& e = equations[static_cast<std::size_t>(k + 1)];
        for (int j = 0; j <= 3; ++j)
            if (basis[j] != 0.0) e.terms.emplace_back(span - 3 + j, basis[j]);
        e.value = points[static_cast<std::size_t>(k)];
    }
    if (!SolveBanded(equations, order, curve.controlpoints)) return NurbsCurve();
    // The ends are the fit points themselves, not their solved copies.
    curve.controlpoints.front() = first;
    curve.controlpoints.back() = last;
    return curve;
}
