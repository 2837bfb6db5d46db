#include "dxf/dxf_lib.h"

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "base/c_locale.h"
#include "base/text_input.h"
#include "dxf/arc_points.h"
#include "dxf/big_array.h"
#include "dxf/line_text.h"

DxfLib::DxfLib() : trace(StdoutTrace()) {}

DxfLib::DxfLib(const PathBuilder& builder) : DxfLib() { builder_ = builder; }

void DxfLib::Trace(const char* format, ...) {
    if (!trace) return;
    va_list args;
    va_start(args, format);
    std::string text = VFormatC(format, args);
    va_end(args);
    trace(text);
}

void DxfLib::TraceLine(const std::string& text) {
    if (trace) trace(text + "\n");
}

bool DxfLib::AtEnd() const { return readfailed_ || dataended_; }

void DxfLib::ResetBlock() {
    source_.Reset(dxffile);
    source_.sink = bytesink;
    dataended_ = false;
}

std::string_view DxfLib::ReadLineViewInBlocks() {
    if (source_.file() != dxffile) ResetBlock();
    std::string_view piece;
    const LineSource::Got got = source_.Next(piece);
    if (got == LineSource::Got::kEnd || got == LineSource::Got::kFailed) {
        // Nothing more to read, or a read error inside this line, which loses the line: the
        // end of every loop of the reader.
        if (got == LineSource::Got::kFailed && readerror_ == 0) readerror_ = source_.error();
        readfailed_ = true;
        line_[0] = '\0';
        return std::string_view(line_, 0);
    }
    if (got == LineSource::Got::kLast) dataended_ = true;
    // A whole line is used where the source holds it, with a NUL written after its text (at
    // the latest over its line end); a piece of a longer line, or the data's last bytes, may
    // have no byte of its own after it and is copied into line_.
    if (got == LineSource::Got::kLine) return TakeLine(source_.Writable(piece), piece.size(), true);
    std::memcpy(line_, piece.data(), piece.size());
    return TakeLine(line_, piece.size(), false);
}

std::string DxfLib::ReadLine() { return std::string(ReadLineView()); }

double DxfLib::ReadValue() { return ParseDouble(ReadLineView().data()); }

int DxfLib::ReadCount() { return ParseInt(ReadLineView().data()); }

Failure DxfLib::Fail(FailureCode code, const char* message) {
    TraceLine(message);
    Failure failure = MakeFailure(code, message);
    failure.line = linenumber;
    failure.syserror = readerror_;
    if (failure.syserror != 0 && code == FailureCode::kNotADrawing) {
        failure.code = FailureCode::kCannotRead;
    }
    return failure;
}

void DxfLib::CloseFile() {
    if (dxffile && bytesink) {
        if (source_.file() != dxffile) ResetBlock();
        source_.Drain();
    }
    if (dxffile) std::fclose(dxffile);
    dxffile = nullptr;
    ResetBlock();
}

int DxfLib::EntityFault(const char* message) {
    TraceLine(message);
    entityfault_ = message;
    return -1;
}

Failure DxfLib::Parse(const std::string& path) {
    plines.clear();
    comments.clear();
    eofline = false;
    errno = 0;
    dxffile = std::fopen(path.c_str(), "r");
    if (!dxffile) {
        const int error = errno != 0 ? errno : EIO;
        Failure failure = MakeFailure(FailureCode::kCannotOpen,
                                      "DxfLib::Parse(" + path + ") Unable to open file");
        TraceLine(failure.message);
        failure.syserror = error;
        linenumber = 0;
        return failure;
    }
    return ParseOpenStream();
}

void DxfLib::StartReading() {
    if (bytesink) bytesink->Start(dxffile);
    ResetBlock();
    readfailed_ = false;
    readerror_ = 0;
    atlinestart_ = true;
    linenumber = 0;
}

Failure DxfLib::ParseMemory(const void* data, std::size_t size) {
    std::FILE* stream = OpenMemoryStream(data, size);
    if (!stream) {
        plines.clear();
        comments.clear();
        eofline = false;
        Failure failure =
            MakeFailure(FailureCode::kCannotOpen, "DxfLib::Parse(<memory>) Unable to open file");
        TraceLine(failure.message);
        failure.syserror = errno != 0 ? errno : ENOMEM;
        linenumber = 0;
        return failure;
    }
    return ParseStream(stream);
}

Failure DxfLib::ParseStream(std::FILE* stream) {
    plines.clear();
    comments.clear();
    eofline = false;
    dxffile = stream;
    return ParseOpenStream();
}

Failure DxfLib::NoEntities() {
    CloseFile();
    return Fail(FailureCode::kNotADrawing,
                "DxfLib::Parse() Unable to find the ENTITIES line, not a Dxf file");
}

void DxfLib::AddComment(std::string_view line) {
    std::string text;
    if (line.size() == 8) {
        text = " ";
    } else if (line.size() > 9) {
        text = std::string(line.substr(9, line.size() - 10));
    }
    Trace("COMMENT: %s\n", text.c_str());
    comments += text;
    comments += '\n';
}

namespace {

bool IsCommentLine(std::string_view line) {
    if (line.size() < 8) return false;
    static const char kPrefix[] = "\"no info";
    for (size_t i = 0; i < 8; ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kPrefix[i]) return false;
    }
    return true;
}

}  // namespace

void DxfLib::BeginScan() {
    chainer_.Reset();
    scanning_ = true;
    // Room for a polyline per 64 bytes of the file, up to a bound: more than the LINE entities
    // a drawing holds but for the tersest (one takes 90 bytes and more as drawings write them,
    // 27 at the least), so that the list does not move while it grows; the room it does not
    // use is never touched and costs no memory.
    struct stat status;
    if (dxffile && fstat(fileno(dxffile), &status) == 0 && S_ISREG(status.st_mode)) {
        constexpr std::size_t kBytesPerLine = 64;
        constexpr std::size_t kMostReserved = std::size_t{1} << 20;
        const auto bytes = static_cast<std::size_t>(status.st_size);
        plines.reserve(std::min(bytes / kBytesPerLine, kMostReserved));
    }
}

void DxfLib::FlushLines() {
    if (scanning_) chainer_.Flush(plines);
}

void DxfLib::DeliverArcs() {
    if (arcs_ && arcs_->Pending()) arcs_->Deliver(plines);
}

void DxfLib::StepOutlinedArcs() {
    for (const OutlinedArc& arc : outlinedarcs_)
        ArcPoints(arc.arc, arcstepper_, plines[arc.slot].ps);
    outlinedarcs_.clear();
}

void DxfLib::EndScan(bool keepoutlines) {
    if (arcs_ && arcs_->Pending()) arcs_->Deliver(plines, keepoutlines ? &outlinedarcs_ : nullptr);
    arcs_ = nullptr;
    scanendsvalid_ = chainer_.Finish(plines, &scanends_);
    scanning_ = false;
#ifdef __GLIBC__
    // A huge drawing leaves the chaining's memory free but scattered between the polylines;
    // hand the free pages back before consolidation needs its own, to keep the peak low.
    if (plines.size() >= 50000) malloc_trim(0);
#endif
}

Failure DxfLib::ParseOpenStream() {
    // The chaining's large arrays, freed when the scan ends, serve the consolidation.
    BigBlockReuse reuse;
    // The arcs' points are flattened while the scan goes on (every arc delivered at the scan's
    // end). Whatever way the parse ends, the reader lets go of the flattener before it goes,
    // and of the grid the scan hands to consolidation, which lives no longer than the parse.
    ArcFlattener flattener;
    struct LetGo {
        DxfLib& lib;
        ~LetGo() {
            lib.arcs_ = nullptr;
            lib.outlinedarcs_.clear();
            lib.scanends_.Clear();
            lib.scanendsvalid_ = false;
        }
    } letgo{*this};
    StartReading();
    fatal_ = false;
    entityfault_ = nullptr;

    std::string_view line;
    do {
        if (AtEnd()) return NoEntities();
        line = ReadLineView();
    } while (!LineIs(line, "ENTITIES"));
    if (AtEnd()) return NoEntities();

    // Every line after ENTITIES is looked at for a keyword; group codes and values are
    // not paired here, the handlers read what they need.
    BeginScan();
    if (arcsaside) arcs_ = &flattener;
    do {
        line = ReadLineView();
        int result = 0;
        // Most lines are group codes and values of the length of no keyword; a line too short
        // for every keyword and for a comment ("EOF" and "ARC" are the shortest) is passed by
        // at once.
        if (line.size() < 3) continue;
        if (LineIs(line, "LINE")) {
            result = OnLine();
        } else if (LineIs(line, "ARC")) {
            result = OnArc();
        } else if (LineIs(line, "POLYLINE")) {
            result = OnPolyLine();
        } else if (LineIs(line, "LWPOLYLINE")) {
            result = OnLWPolyLine();
        } else if (LineIs(line, "SPLINE")) {
            result = OnSpline();
        } else if (IsCommentLine(line)) {
            AddComment(line);
        } else if (LineIs(line, "EOF")) {
            TraceLine("DxfEOF detected");
            break;
        }
        if (result != 0) {
            // A handler cut short by the end of the file keeps what it read.
            if (AtEnd() && !fatal_) break;
            EndScan();
            CloseFile();
            // The entity's own message says more than the generic line logged after it.
            Failure failure = Fail(FailureCode::kEntity, "DxfLib::Parse() Processing error");
            if (entityfault_) failure.message = entityfault_;
            return failure;
        }
    } while (!AtEnd());
    EndScan(true);
    CloseFile();
    // A read error ended the scan as the end of the file would: what was read is not the
    // drawing.
    if (readerror_ != 0) {
        StepOutlinedArcs();
        return Fail(FailureCode::kCannotRead,
                    "DxfLib::Parse() Unable to read the file to its end, aborting.");
    }

    if (plines.empty() && !combinelastlines.empty()) {
        plines = std::move(combinelastlines);
        combinelastlines.clear();
        scanendsvalid_ = false;
    }
    if (plines.empty()) {
        return Fail(FailureCode::kNoPath,
                    "DxfLib::Parse() plines.size()==0, no detected patter, aborting.");
    }
    // Numbers such as nan, inf or 1e999 in a drawing must never reach a pattern file.
    if (!PostProcess()) {
        return Fail(FailureCode::kNotFinite,
                    "DxfLib::Parse() The drawing holds a coordinate that is not a finite number, "
                    "aborting.");
    }
    return Failure();
}

int DxfLib::OnLine() {
    std::string linetypename = "CONTINUOUS";
    double startx = 0.0;
    for (;;) {
        if (AtEnd()) {
            startx = 0.0;
            break;
        }
        const std::string_view code = ReadLineView();
        if (LineIs(code, "6")) {
            linetypename = ReadLine();
        } else if (LineIs(code, "10")) {
            startx = ReadValue();
            break;
        }
    }
    ReadUntil("20");
    const double starty = ReadValue();
    ReadUntil("11");
    const double endx = ReadValue();
    ReadUntil("21");
    const double endy = ReadValue();
    if (AtEnd()) {
        return EntityFault("DxfLib::OnLine() Unexpected end of LINE segment");
    }
    AddLine(Segment{{startx, starty, 0.0}, {endx, endy, 0.0}, PieceKindOfLineType(linetypename)});
    return 0;
}

int DxfLib::OnLWPolyLine() {
    static const char kNoCount[] =
        "DxfLib::OnLWPolyLine() Failed, could not find initial 90 marker";
    static const char kCutShort[] =
        "DxfLib::OnLWPolyLine() Unexpectidly came to the end of a poly line";
    TraceLine("Dxf::OnLWPolyLine()");
    const std::string_view code = ReadUntil("90");
    if (!LineIs(code, "90") || AtEnd()) {
        lasterror = kNoCount;
        return EntityFault(kNoCount);
    }
    const int count = ReadCount();
    if (count <= 1) return 0;
    Point previous;
    for (long long i = 1; i <= count; ++i) {
        ReadUntil("10");
        const double x = ReadValue();
        ReadUntil("20");
        const double y = ReadValue();
        if (AtEnd()) {
            lasterror = kCutShort;
            return EntityFault(kCutShort);
        }
        const Point vertex{x, y, 0.0};
        if (i > 1) AddLine(Segment{previous, vertex, PieceKind::kStitch});
        previous = vertex;
    }
    return 0;
}

int DxfLib::OnPolyLine() {
    TraceLine("Dxf::OnPolyLine()");
    Polyline polyline;
    Point current{0.0, 0.0, 0.0};
    ReadUntil("VERTEX");
    for (;;) {
        const std::string_view code = ReadLineView();
        if (LineIs(code, "SEQEND") || AtEnd()) break;
        if (LineIs(code, "10")) {
            current.x = ReadValue();
        } else if (LineIs(code, "20")) {
            // A vertex is taken at its y, with the x last seen.
            current.y = ReadValue();
            current.z = 0.0;
            polyline.Push(current);
        }
    }
    FlushLines();
    plines.push_back(std::move(polyline));
    return AtEnd() ? -1 : 0;
}

int DxfLib::AddLine(Segment segment) {
    if (segment.kind != PieceKind::kStitch) {
        combinelastlines.emplace_back();
        AppendSegment(combinelastlines.back(), segment);
        return 0;
    }
    // Placing looks at the ends of the polylines in plines.
    DeliverArcs();
    if (builder_.place) {
        if (builder_.place(plines, segment)) return 0;
        TraceLine("DxfLib::AddLine() Unable to add new line.");
        return -1;
    }
    // While Parse scans, the segment is queued and placed before anything else is appended
    // to plines (FlushLines). Outside a scan (a direct call), plines may have changed since
    // the last call and is read right after: index it afresh and put the points back at
    // once. An empty polyline always accepts, so "Unable to add new line." cannot happen.
    if (scanning_) {
        chainer_.Queue(plines, segment);
        return 0;
    }
    chainer_.Reset();
    chainer_.Add(plines, segment);
    chainer_.Finish(plines);
    return 0;
}
