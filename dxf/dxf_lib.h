// The DXF reader: turns the line work of one DXF drawing (text form) into polylines and
// consolidates them into the stitching path. After a successful Parse, plines[0] is the
// path (scaled and centred) and comments holds the drawing's comment text.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "base/text_input.h"
#include "base/trace.h"
#include "dxf/arc_points.h"
#include "dxf/consolidator.h"
#include "dxf/geometry.h"
#include "dxf/line_chainer.h"
#include "dxf/line_text.h"
#include "dxf/segment.h"

// True when one of the four end distances of p and q is below slack (strict), tested as
// first-first, first-last, last-first, last-last. Empty polylines never meet.
bool EndsMeet(const Polyline& p, const Polyline& q, double slack);

// Appends q onto p at the first end pair that EndsMeet would accept, reversing p and/or q
// as needed; returns false and changes nothing when no pair is close enough.
bool JoinPolylines(Polyline& p, Polyline q, double slack);

// Another way to build the path: placing the CONTINUOUS segments and consolidating the
// polylines. The reader places and consolidates with its own indexed code unless it is given
// one of these (the straightforward model the indexed code is checked against is one). Plain
// function pointers on plain data, looked at once per segment; the reader keeps the trace
// lines, so both ways report the same.
struct PathBuilder {
    // Chains segment onto plines; false when it could not be placed anywhere.
    bool (*place)(std::vector<Polyline>& plines, const Segment& segment) = nullptr;
    // Joins the polylines of plines, feeding in the pieces of combinelastlines.
    Consolidator::Outcome (*consolidate)(std::vector<Polyline>& plines,
                                         std::vector<Polyline>& combinelastlines) = nullptr;
};

class DxfLib {
public:
    DxfLib();
    // Builds the path with builder's routines instead of the reader's own.
    explicit DxfLib(const PathBuilder& builder);
    ~DxfLib() = default;
    DxfLib(const DxfLib&) = default;
    DxfLib& operator=(const DxfLib&) = default;
    DxfLib(DxfLib&&) = default;
    DxfLib& operator=(DxfLib&&) = default;

    // Reads and converts the file at path. No failure on success (plines may still be empty
    // when no polyline kept two points); otherwise the failure carries the log line that
    // reported it (an entity's own message rather than the generic processing error that
    // follows it), the line where reading stopped and, when the file could not be opened or
    // read, the system's error number. combinelastlines must be empty on entry.
    Failure Parse(const std::string& path);
    // The same on a drawing held in memory, read through the same C stream semantics.
    Failure ParseMemory(const void* data, std::size_t size);
    // The same on an open stream, which Parse closes.
    Failure ParseStream(std::FILE* stream);

    // Next line of dxffile: at most 1023 bytes (a longer line comes in pieces of 1023), up to
    // its first NUL byte, line end and surrounding white space removed; empty at the end of
    // the file. A read error ends the reading as the end of the file does, and fails the
    // parse.
    std::string ReadLine();
    // The same line as a view of the reader's buffers, where a NUL byte follows it; valid
    // until the next read. Inline: the scan reads every line of a drawing through it, and
    // most lie whole in the source's block.
    __attribute__((always_inline)) std::string_view ReadLineView() {
        std::string_view piece;
        if (source_.file() == dxffile && source_.NextInBlock(piece)) {
            return TakeLine(source_.Writable(piece), piece.size(), true);
        }
        return ReadLineViewInBlocks();
    }
    // True once a read found nothing more to read (the end of the data or a read error), or
    // read a last line that the data ended without a line end.
    bool AtEnd() const;

    // Entity handlers, called with dxffile just past the entity's keyword line.
    int OnLine();
    int OnPolyLine();
    int OnLWPolyLine();
    int OnArc();
    int OnSpline();

    // Places one segment: DOT and DASH segments start a polyline in combinelastlines,
    // CONTINUOUS ones chain onto the first polyline of plines with a matching end (an
    // empty polyline matches anything) or start a new one at the end of plines.
    int AddLine(Segment segment);

    std::FILE* dxffile = nullptr;
    std::vector<Polyline> plines;
    std::vector<Polyline> combinelastlines;
    std::string lasterror;
    std::string patternname = "Unknown";
    std::string comments;
    // Set when Parse read the drawing's EOF line (in the scan, or past it in a handler); a
    // drawing read to the end of its data without one may have been cut short.
    bool eofline = false;

    // Where trace messages go; an empty sink drops them without formatting them.
    TraceSink trace;
    // When set, receives every byte of the stream: those the parse reads and, before the
    // stream is closed, those it left unread (after the EOF line, or after a failure).
    ByteSink* bytesink = nullptr;
    // Physical line number (from 1) of the last line read; 0 before the first read.
    long linenumber = 0;
    // While Parse reads, CONTINUOUS arcs are flattened aside, on a second thread once many
    // come in a row, and put in their places before anything looks at them. Off: each arc
    // is flattened as it is read. Either way gives the same result.
    bool arcsaside = true;

protected:
    // Joins the polylines of plines with a growing tolerance, feeding in the DOT and DASH
    // pieces of combinelastlines one at a time.
    void Consolidate();

    // Places the segments AddLine queued while scanning; called before anything else is
    // appended to plines, so that the list keeps the order of the file.
    void FlushLines();

    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void TraceLine(const std::string& text);

    // Reports an entity that cannot be decoded: traces message and keeps it as the reason
    // should the parse fail because of it. Returns -1 for the handler to return.
    int EntityFault(const char* message);

private:
    Failure ParseOpenStream();
    Failure NoEntities();
    Failure Fail(FailureCode code, const char* message);
    void CloseFile();
    // Returns whether every coordinate of every point left in plines is a finite number.
    bool PostProcess();
    // Reads lines until one is code or the reading ends; returns the last line read (a view
    // as ReadLineView gives).
    template <std::size_t N>
    std::string_view ReadUntil(const char (&code)[N]) {
        std::string_view line;
        do {
            line = ReadLineView();
        } while (!LineIs(line, code) && !AtEnd());
        return line;
    }
    double ReadValue();
    int ReadCount();
    void AddComment(std::string_view line);
    // Starts the line source on dxffile, forgetting the bytes read ahead (a new stream, or
    // the stream closed).
    void ResetBlock();

    // ReadLineView for every line that does not lie whole in the source's block.
    std::string_view ReadLineViewInBlocks();
    // The text of the line read into data[0, size) (whole: it came with its line end): up to
    // its first NUL byte, without the white space around it, with a NUL written after it.
    __attribute__((always_inline)) std::string_view TakeLine(char* data, std::size_t size,
                                                             bool whole) {
        // The line's text stops at a NUL byte; a line cut there does not end at its line end,
        // so the next line read counts as its continuation.
        const void* nul = source_.nulfree() ? nullptr : std::memchr(data, '\0', size);
        const std::size_t length =
            nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : size;
        if (atlinestart_) ++linenumber;
        atlinestart_ = whole && !nul;

        // The white space around the text goes (a CR before the LF too).
        const std::string_view text = TrimmedOf<IsCSpace>(std::string_view(data, length));
        data[text.data() - data + text.size()] = '\0';
        // Wherever it is read (a handler may read past it looking for its groups), the EOF line
        // shows that the drawing was not cut short before it.
        if (LineIs(text, "EOF")) eofline = true;
        return text;
    }

    void DeliverArcs();
    // Puts the points of the arcs in outlinedarcs_ in their places.
    void StepOutlinedArcs();
    void StartReading();
    void BeginScan();
    // Ends the scan with every polyline in place, except, with keepoutlines, the arcs that
    // the flattener outlined: those wait in outlinedarcs_ for consolidation.
    void EndScan(bool keepoutlines = false);

    // The lines of dxffile (source_.file() is the stream it reads: a handler called on a new
    // dxffile starts it afresh). Once the stream has ended, a line that needs more bytes than
    // are left ends the data there, just where a line by line reading of the stream would have
    // met the end.
    LineSource source_{LineSource::kKeywordScan};
    // The last line read ended the data without a line end.
    bool dataended_ = false;
    // The current line when it is a piece of a longer one or the data's last bytes: at most
    // 1023 bytes and a NUL.
    char line_[1024] = {};

    bool readfailed_ = false;
    // The error number of a read that failed; 0 when every read succeeded or ended the data.
    int readerror_ = 0;
    // The message of the last entity that could not be decoded during this parse.
    const char* entityfault_ = nullptr;
    bool atlinestart_ = true;
    // Set by a handler whose failure fails the file even at its end (an arc too large to
    // step along), where other handler failures only end the scan.
    bool fatal_ = false;
    // While Parse scans, AddLine queues segments in chainer_, which keeps the polylines it
    // builds, their places in plines being placeholders; EndScan() puts them back.
    bool scanning_ = false;
    LineChainer chainer_;
    // The chaining's grid of the ends of plines when the scan ended, for consolidation to
    // go on with (scanendsvalid_); dropped when plines is replaced or the parse ends.
    EndpointGrid scanends_{kChainCellExponent};
    bool scanendsvalid_ = false;
    // Where OnArc gathers the points of an arc.
    ArcStepper arcstepper_;
    // While Parse scans, the CONTINUOUS arcs that surely step along are flattened here (on a
    // second thread when there are many) and their places in plines stay empty until
    // DeliverArcs(): before anything looks at plines (a segment placed, the scan's end).
    ArcFlattener* arcs_ = nullptr;
    // Arcs whose places in plines stay empty when the scan ends, in the order of their
    // places: consolidation steps along them as it writes the joined polylines, so that their
    // points are worked out once, in their final place. Emptied (the points put in place)
    // before anything else looks at plines.
    std::vector<OutlinedArc> outlinedarcs_;
    // Routines left unset are the reader's own.
    PathBuilder builder_{};
};
