/*
 * Clips polygons, polylines and rings against a convex region. Turning gives the region's
 * orientation, so Inside is positive on the inner side of each edge whichever way the corners run.
 * CutByEdge cuts away one half plane at a time; it serves IntersectRegions and ClipRing.
 * ClipPolyline instead narrows each segment's parameter range against all edges, so an open line
 * that leaves and re-enters splits into separate polylines.
 */
#include "svg/svg_clip.h"

#include <algorithm>
#include <cstddef>

namespace {

// Twice the signed area: positive when the corners turn counter-clockwise.
double Turning(const ClipRegion& region) {
    // Shoelace sum: for the square (0,0),(1,0),(1,1),(0,1) the terms are 0, 1, 1 and 0, giving 2.
    double area = 0.0;
    for (std::size_t i = 0; i < region.size(); ++i) {
        const PlanePoint& a = region[i];
        const PlanePoint& b = region[(i + 1) % region.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

// How far p lies on the inner side of the edge a -> b (sign: the region's turning).
double Inside(const PlanePoint& a, const PlanePoint& b, const PlanePoint& p, double sign) {
    // This is the cross product of the edge with a->p. For a=(0,0), b=(1,0), p=(0,1) and sign 1 it
    // gives 1, so the left side is inside for a counter-clockwise region.
    return sign * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x));
}

PlanePoint Between(const PlanePoint& p, const PlanePoint& q, double t) {
    return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
}

// One step of Sutherland and Hodgman: the closed polygon cut by the half plane of an edge.
std::vector<PlanePoint> CutByEdge(const std::vector<PlanePoint>& polygon, const PlanePoint& a,
                                  const PlanePoint& b, double sign) {
    std::vector<PlanePoint> out;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint& p = polygon[i];
        const PlanePoint& q = polygon[(i + 1) % n];
        const double dp = Inside(a, b, p, sign), dq = Inside(a, b, q, sign);
        // A point exactly on the edge (distance 0) counts as inside and is kept.
        if (dp >= 0.0) out.push_back(p);
        // The crossing lies at t = dp/(dp-dq); with dp=2 and dq=-1 that is t=2/3 along p->q.
        if ((dp >= 0.0) != (dq >= 0.0)) out.push_back(Between(p, q, dp / (dp - dq)));
    }
    return out;
}

}  // namespace

ClipRegion IntersectRegions(const ClipRegion& region, const ClipRegion& clip) {
    // An empty clip means no clipping. An empty region yields the clip itself.
    if (clip.empty()) return region;
    if (region.empty()) return clip;
    const double sign = Turning(clip) >= 0.0 ? 1.0 : -1.0;
    ClipRegion out = region;
    // The loop stops early once every corner has been cut away.
    for (std::size_t i = 0; i < clip.size() && !out.empty(); ++i)
        out = CutByEdge(out, clip[i], clip[(i + 1) % clip.size()], sign);
    // Nothing in common: a region of no corners (not "no clipping").
    if (out.size() < 3) out.assign(1, PlanePoint{});
    return out;
}

std::vector<std::vector<PlanePoint>> ClipPolyline(const std::vector<PlanePoint>& line,
                                                  const ClipRegion& clip) {
    std::vector<std::vector<PlanePoint>> parts;
    // A clip of one or two corners holds nothing, so the line has no parts. An empty clip keeps
    // the whole line when it has at least two points.
    if (clip.size() < 3) {
        if (clip.empty() && line.size() >= 2) parts.push_back(line);
        return parts;
    }
    const double sign = Turning(clip) >= 0.0 ? 1.0 : -1.0;
    std::vector<PlanePoint> part;
    auto end = [&parts, &part] {
        if (part.size() >= 2) parts.push_back(part);
        part.clear();
    };
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        // The segment's parameter range inside every edge's half plane (Cyrus and Beck).
        const PlanePoint& p = line[i];
        const PlanePoint& q = line[i + 1];
        double enter = 0.0, leave = 1.0;
        for (std::size_t e = 0; e < clip.size() && enter <= leave; ++e) {
            const PlanePoint& a = clip[e];
            const PlanePoint& b = clip[(e + 1) % clip.size()];
            const double dp = Inside(a, b, p, sign), dq = Inside(a, b, q, sign);
            // When both ends lie outside one edge, the range is forced empty, so the segment is
            // dropped and the edge loop ends.
            if (dp < 0.0 && dq < 0.0) {
                enter = 1.0;
                leave = 0.0;
            } else if (dp < 0.0) {
                // The segment enters across this edge. With dp=-1 and dq=3 the entry is at t=0.25,
                // and enter keeps the latest such entry.
                enter = std::max(enter, dp / (dp - dq));
            } else if (dq < 0.0) {
                // The segment leaves across this edge; leave keeps the earliest such exit.
                leave = std::min(leave, dp / (dp - dq));
            }
        }
        if (enter > leave) {
            end();
            continue;
        }
        const PlanePoint from = enter > 0.0 ? Between(p, q, enter) : p;
        const PlanePoint to = leave < 1.0 ? Between(p, q, leave) : q;
        // A segment that enters partway starts a new part. One that leaves partway closes its
        // part, so the next inside stretch becomes a separate polyline.
        if (enter > 0.0) end();
        // Consecutive inside segments share their joining point, so only a part's first segment
        // adds its start.
        if (part.empty()) part.push_back(from);
        part.push_back(to);
        if (leave < 1.0) end();
    }
    // Closes the last part if the line ended inside the region.
    end();
    return parts;
}

std::vector<PlanePoint> ClipRing(const std::vector<PlanePoint>& ring, const ClipRegion& clip) {
    std::vector<PlanePoint> out = ring;
    // A repeated closing point is dropped so CutByEdge sees no zero-length edge; the ring is
    // closed again before returning.
    if (out.size() >= 2 && SamePlace(out.front(), out.back())) out.pop_back();
    if (clip.size() >= 3) {
        const double sign = Turning(clip) >= 0.0 ? 1.0 : -1.0;
        for (std::size_t i = 0; i < clip.size() && !out.empty(); ++i)
            out = CutByEdge(out, clip[i], clip[(i + 1) % clip.size()], sign);
    } else if (!clip.empty()) {
        // A clip of one or two corners holds nothing, so no part of the ring survives.
        out.clear();
    }
    // Fewer than two points left means nothing inside, which is returned as an empty ring.
    if (out.size() < 2) return {};
    out.push_back(out.front());
    return out;
}
