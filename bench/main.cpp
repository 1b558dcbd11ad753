// morvantm-bench: the plain path against the fast path, case by case (Cases.cpp lists them).
#include "BenchContext.h"
#include "model/iron/BlasThreads.h"

namespace {

// Ends the process, so callers need no path for a bad argument. With a message it exits with 2;
// with null, as for --help, it prints the text alone and exits with 0.
[[noreturn]] void Usage(const char* problem)
{
    if (problem)
        std::fprintf(stderr, "morvantm-bench: %s\n", problem);
    std::fprintf(stderr, "usage: morvantm-bench [--data DIR] [--threads N] [--repeat N] [--simd sse2|avx2|avx512]\n"
                         "                      [--only map|trace|flux|force|line|view|field|sources|iron|inductance|sweep|cone]\n"
                         "  --data DIR   folder holding BenchMagnet.txt (default: the source tree's bench/data)\n"
                         "  --threads N  threads of the fast path (default: one per core)\n"
                         "  --repeat N   runs of the fast path; the fastest counts (default 3)\n"
                         "  --simd ISA   instruction set of the fast kernels (default: the widest available)\n"
                         "  --only CASE  one case: map (both solvers, and the exact field), trace, flux, force, line,\n"
                         "               view, field (the exact field alone), sources (a radial ring and a\n"
                         "               thick coil), iron (a saturating pot magnet), inductance, sweep (10 000 designs)\n"
                         "               or cone (a polygon magnet with a conical face)\n");
    std::exit(problem ? 2 : 0);
}

// Walks the arguments once, and a later option overwrites an earlier one of the same name. It runs
// before the scratch folder is made, so an exit from here leaves nothing on disk.
Options Parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves the loop's own index past it, so the loop does not
        // read the value as an option. Call it once per option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage((a + " needs a value").c_str());
            return argv[++i];
        };
        auto count = [&](int min) {
            const std::string v = value();
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // The whole text must be a number: "12x" stops at the x and is refused, as is an empty
            // string. A number too large for long comes back as the largest long and fails the
            // 1024 limit.
            if (end == v.c_str() || *end != '\0' || n < min || n > 1024)
                Usage((a + ": not a count: " + v).c_str());
            return static_cast<int>(n);
        };
        if (a == "--data")
            o.data = value();
        else if (a == "--threads")
            o.threads = count(1);
        else if (a == "--repeat")
            o.repeat = count(1);
        else if (a == "--simd") {
            const std::string v = value();
            if (v == "sse2")
                o.simd = SimdLevel::Sse2;
            else if (v == "avx2")
                o.simd = SimdLevel::Avx2;
            else if (v == "avx512")
                o.simd = SimdLevel::Avx512;
            else
                Usage(("--simd: unknown instruction set: " + v).c_str());
            // Checked here so that an unsupported set ends in a message before a case runs.
            if (!SimdSupported(o.simd))
                Usage(("--simd: this processor has no " + v).c_str());
        } else if (a == "--only") {
            const std::string v = value();
            bool known = false;
            // A case can answer to several names, so all of them are compared.
            for (const BenchCase& c : BenchCases())
                for (const std::string& name : c.Names)
                    known = known || name == v;
            if (!known)
                Usage(("--only: unknown case: " + v).c_str());
            o.only = v;
        } else if (a == "--help" || a == "-h")
            Usage(nullptr);
        else
            Usage(("unknown argument: " + a).c_str());
    }
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    KeepBlasSerial();
    const Options o = Parse(argc, argv);
    // The process id keeps the folders of runs going on at the same time apart.
    const fs::path dir = fs::temp_directory_path() / ("morvantm-bench-" + std::to_string(::getpid()));
    int status = 0;
    try {
        fs::create_directories(dir);
        Bench bench(o, dir);
        // Cases run in list order, all of them without --only; an exception from one ends the rest
        // and gives status 1.
        for (const BenchCase& c : BenchCases())
            if (o.only.empty() || std::find(c.Names.begin(), c.Names.end(), o.only) != c.Names.end())
                c.Run(bench);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morvantm-bench: %s\n", e.what());
        status = 1;
    }
    // Reached after a failure too, since the catch does not leave main. The error code form of
    // remove_all reports a failed removal without throwing, so it does not change the status.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return status;
}
