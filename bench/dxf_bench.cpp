// Parse and post-processing of generated drawings, by the indexed reader (DxfLib) and by
// the literal one (ReferenceDxfLib) where it finishes in reasonable time. The drawings are
// read from memory, so the numbers leave out the disk and the process start.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>

#include "support/generate.h"
#include "tests/reference/reference_dxf_lib.h"

namespace {

const std::string& Drawing(Workload workload, int n) {
    static std::map<std::pair<Workload, int>, std::string> drawings;
    std::string& text = drawings[{workload, n}];
    if (text.empty()) text = MakeWorkload(workload, n);
    return text;
}

template <class Lib>
void Convert(benchmark::State& state, Workload workload) {
    const int n = static_cast<int>(state.range(0));
    const std::string& drawing = Drawing(workload, n);
    std::size_t paths = 0;
    for (auto _ : state) {
        Lib lib;
        lib.trace = nullptr;
        const int result = lib.ParseMemory(drawing.data(), drawing.size()).status();
        benchmark::DoNotOptimize(result);
        paths = lib.plines.size();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["paths"] = static_cast<double>(paths);
}

// Sizes the literal reader handles within about 30 seconds on a small machine; the others
// (chain 100,000; dashed 10,000; ...) take minutes to hours: every pass compares every pair
// of polylines, and the dashed path runs into 9,999 passes.
const std::map<Workload, std::vector<int>> kLiteralSizes = {
    {Workload::kChain, {1000, 10000}}, {Workload::kScattered, {1000, 10000}},
    {Workload::kDashedPath, {1000}},   {Workload::kGaps, {1000, 10000}},
    {Workload::kArcs, {1000, 10000}},
};

}  // namespace

int main(int argc, char** argv) {
    for (Workload workload : kAllWorkloads) {
        const std::string name = WorkloadName(workload);
        auto* fast =
            benchmark::RegisterBenchmark(("DxfLib/" + name).c_str(), Convert<DxfLib>, workload);
        fast->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
        auto* literal = benchmark::RegisterBenchmark(("ReferenceDxfLib/" + name).c_str(),
                                                     Convert<ReferenceDxfLib>, workload);
        for (int n : kLiteralSizes.at(workload)) literal->Arg(n);
        literal->Unit(benchmark::kMillisecond)->MinTime(0.01);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
