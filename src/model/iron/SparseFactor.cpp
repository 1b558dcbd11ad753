#include "model/iron/SparseFactor.h"

#include "model/iron/BlasThreads.h"

#include <Eigen/CholmodSupport>
#include <Eigen/SparseCholesky>

#include <dlfcn.h>

#include <mutex>

namespace {

// CHOLMOD's dense blocks go to the BLAS, which is OpenBLAS on Debian with a thread per core, and
// its own loops over the supernodes are OpenMP ones of a fixed four threads. The supernodes of
// these 2-D meshes are small: the threads only wait for each other, and on a busy machine their
// spinning takes a hundred times the work (seconds become minutes). So while a factor lives the
// BLAS runs on the calling thread and OpenMP's parallel regions are inactive (no active level is
// allowed, which holds even for a region that names its thread count), and the process's own
// settings (a Python user's numpy shares the library) come back when the last such factor is gone.
class SerialBlas {
public:
    SerialBlas()
    {
        const std::lock_guard<std::mutex> lock(Mutex());
        if (Users()++ == 0 && Api().Set != nullptr && Api().Get != nullptr) {
            Saved() = Api().Get();
            if (Saved() != 1)
                Api().Set(1);
        }
        if (Users() == 1 && Omp().Get != nullptr)
            SavedLevels() = Omp().Get();
    }
    // OpenMP keeps the limit per thread (a task's own setting): each call into CHOLMOD sets it on
    // the thread that makes the call.
    static void QuietOpenMp()
    {
        if (Omp().Set != nullptr)
            Omp().Set(0);
    }
    static void ForProcess()
    {
        const std::lock_guard<std::mutex> lock(Mutex());
        if (Api().Set != nullptr)
            Api().Set(1);
        Saved() = 1;
    }
    ~SerialBlas()
    {
        const std::lock_guard<std::mutex> lock(Mutex());
        if (--Users() != 0)
            return;
        if (Api().Set != nullptr && Saved() > 1)
            Api().Set(Saved());
        if (Omp().Set != nullptr)
            Omp().Set(SavedLevels());
    }
    SerialBlas(const SerialBlas&) = delete;
    SerialBlas& operator=(const SerialBlas&) = delete;

private:
    struct Calls {
        void (*Set)(int) = nullptr;
        int (*Get)() = nullptr;
    };
    // Looked up by name, so that any BLAS links (another one has no such calls, and no threads
    // of this kind): in the process's global scope, then in the BLAS already loaded (the Python
    // module is loaded with its libraries out of the global scope).
    static const Calls& Api()
    {
        static const Calls calls = [] {
            Calls c;
            for (const char* name : {"", "libopenblas.so.0", "libblas.so.3"}) {
                void* where = *name ? dlopen(name, RTLD_LAZY | RTLD_NOLOAD) : RTLD_DEFAULT;
                if (where == nullptr)
                    continue;
                c.Set = reinterpret_cast<void (*)(int)>(dlsym(where, "openblas_set_num_threads"));
                c.Get = reinterpret_cast<int (*)()>(dlsym(where, "openblas_get_num_threads"));
                if (c.Set != nullptr && c.Get != nullptr)
                    break;
                c = Calls{};
            }
            return c;
        }();
        return calls;
    }
    // OpenMP's limit of nested active parallel regions, found as the BLAS's calls are.
    static const Calls& Omp()
    {
        static const Calls calls = [] {
            Calls c;
            for (const char* name : {"", "libgomp.so.1"}) {
                void* where = *name ? dlopen(name, RTLD_LAZY | RTLD_NOLOAD) : RTLD_DEFAULT;
                if (where == nullptr)
                    continue;
                c.Set = reinterpret_cast<void (*)(int)>(dlsym(where, "omp_set_max_active_levels"));
                c.Get = reinterpret_cast<int (*)()>(dlsym(where, "omp_get_max_active_levels"));
                if (c.Set != nullptr && c.Get != nullptr)
                    break;
                c = Calls{};
            }
            return c;
        }();
        return calls;
    }
    static int& SavedLevels()
    {
        static int n = 1;
        return n;
    }
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    static int& Users()
    {
        static int n = 0;
        return n;
    }
    static int& Saved()
    {
        static int n = 1;
        return n;
    }
};

// Set on a thread while it is inside CHOLMOD for a factor.
thread_local bool t_inFactor = false;

class InFactor {
public:
    InFactor() : m_was(t_inFactor)
    {
        t_inFactor = true;
        SerialBlas::QuietOpenMp();
    }
    ~InFactor() { t_inFactor = m_was; }
    InFactor(const InFactor&) = delete;
    InFactor& operator=(const InFactor&) = delete;

private:
    bool m_was;
};

using ParallelCall = void (*)(void (*)(void*), void*, unsigned, unsigned);

ParallelCall NextParallel()
{
    static const ParallelCall next = [] {
        void* f = dlsym(RTLD_NEXT, "GOMP_parallel");
        if (f == nullptr)
            if (void* gomp = dlopen("libgomp.so.1", RTLD_LAZY | RTLD_NOLOAD))
                f = dlsym(gomp, "GOMP_parallel");
        return reinterpret_cast<ParallelCall>(f);
    }();
    return next;
}

}  // namespace

// OpenMP's entry to a parallel region, as GCC's code calls it. With no active level allowed a
// region runs on its calling thread alone, but libgomp still makes a team of one for it and wakes
// its (absent) waiters with a system call at its end: CHOLMOD opens such a region for every
// supernode, tens of thousands per factorisation, a third of its time. Inside a factor's calls the
// region's body is run here directly, as that team would run it (omp_get_thread_num() 0 of
// omp_get_num_threads() 1, which is all CHOLMOD asks of it); every other region goes to libgomp.
// Defined in the programs and the module that link this library, CHOLMOD's calls bind to it
// before libgomp's.
extern "C" __attribute__((visibility("default"))) void GOMP_parallel(void (*fn)(void*), void* data, unsigned threads,
                                                                    unsigned flags)
{
    const ParallelCall next = t_inFactor ? nullptr : NextParallel();
    if (next == nullptr || next == &GOMP_parallel) {
        fn(data);
        return;
    }
    next(fn, data, threads, flags);
}

void KeepBlasSerial() { SerialBlas::ForProcess(); }

struct SparseFactor::Impl {
    // For the factor's whole life (a Newton solve's steps): each time the BLAS gets its threads
    // back they spin a while before they sleep, so handing them back between steps costs more
    // processor time than the steps.
    SerialBlas Serial;
    Eigen::CholmodSupernodalLLT<Eigen::SparseMatrix<double>> Cholmod;
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> Ldlt;
    bool Analyzed = false;     // the LDLT's pattern
    bool PatternAnalyzed = false;
    bool UseLdlt = false;
};

SparseFactor::SparseFactor() : m_impl(std::make_unique<Impl>()) {}
SparseFactor::~SparseFactor() = default;

void SparseFactor::Analyze(const Eigen::SparseMatrix<double>& m)
{
    const InFactor inside;
    m_impl->Cholmod.analyzePattern(m);
    m_impl->UseLdlt = m_impl->Cholmod.info() != Eigen::Success;
    m_impl->PatternAnalyzed = true;
}

bool SparseFactor::Analyzed() const { return m_impl->PatternAnalyzed; }

bool SparseFactor::Factorize(const Eigen::SparseMatrix<double>& m)
{
    const InFactor inside;
    if (!m_impl->UseLdlt) {
        m_impl->Cholmod.factorize(m);
        if (m_impl->Cholmod.info() == Eigen::Success)
            return true;
        m_impl->UseLdlt = true;
    }
    if (!m_impl->Analyzed) {
        m_impl->Ldlt.analyzePattern(m);
        m_impl->Analyzed = true;
    }
    m_impl->Ldlt.factorize(m);
    return m_impl->Ldlt.info() == Eigen::Success;
}

Eigen::VectorXd SparseFactor::Solve(const Eigen::VectorXd& b)
{
    const InFactor inside;
    if (m_impl->UseLdlt)
        return m_impl->Ldlt.solve(b);
    return m_impl->Cholmod.solve(b);
}
