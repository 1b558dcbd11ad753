#include "model/iron/SparseFactor.h"

#include <Eigen/CholmodSupport>
#include <Eigen/SparseCholesky>

#include <dlfcn.h>

#include <mutex>

namespace {

// The supernodal factorisation calls the BLAS on blocks of a few hundred rows at most, where a
// threaded BLAS gains nothing and, on a loaded machine, loses everything: OpenBLAS's threads spin
// waiting for cores, and a 60 ms factorisation took 20 s under a load average of 100. So the BLAS
// runs on the calling thread while a factorisation runs (OpenBLAS found by its own entry points;
// another BLAS is left as it is), and gets its thread count back after.
class SingleThreadBlas {
public:
    SingleThreadBlas()
    {
        const Entries& e = Found();
        if (!e.Set)
            return;
        // Several solves may run at once: the first one in saves the count, the last one out
        // puts it back.
        std::lock_guard<std::mutex> hold(e.Lock);
        if (e.Users++ == 0) {
            e.Saved = e.Get();
            e.Set(1);
        }
    }
    ~SingleThreadBlas()
    {
        const Entries& e = Found();
        if (!e.Set)
            return;
        std::lock_guard<std::mutex> hold(e.Lock);
        if (--e.Users == 0)
            e.Set(e.Saved);
    }
    SingleThreadBlas(const SingleThreadBlas&) = delete;
    SingleThreadBlas& operator=(const SingleThreadBlas&) = delete;

private:
    struct Entries {
        void (*Set)(int) = nullptr;
        int (*Get)() = nullptr;
        mutable std::mutex Lock;
        mutable int Users = 0, Saved = 1;
    };
    static const Entries& Found()
    {
        static const Entries* entries = [] {
            auto* e = new Entries;
            void* self = RTLD_DEFAULT;
            for (const char* name : {"", "libopenblas.so.0", "libblas.so.3"}) {
                if (*name)
                    self = ::dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
                if (!self)
                    continue;
                e->Set = reinterpret_cast<void (*)(int)>(::dlsym(self, "openblas_set_num_threads"));
                e->Get = reinterpret_cast<int (*)()>(::dlsym(self, "openblas_get_num_threads"));
                if (e->Set && e->Get)
                    break;
                e->Set = nullptr;
                e->Get = nullptr;
            }
            return e;
        }();
        return *entries;
    }
};

}  // namespace

#include <dlfcn.h>

#include <mutex>

#include <mutex>

namespace {

// CHOLMOD's dense blocks go to the BLAS, which is OpenBLAS on Debian with a thread per core. The
// supernodes of these 2-D meshes are small: its threads only wait for each other, and on a busy
// machine their spinning takes a hundred times the work (seconds become minutes). So while a
// factor is made or used the BLAS runs on the calling thread, and the process's own setting (a
// Python user's numpy shares the library) comes back when the last such call ends.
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
    }
    ~SerialBlas()
    {
        const std::lock_guard<std::mutex> lock(Mutex());
        if (--Users() == 0 && Api().Set != nullptr && Saved() > 1)
            Api().Set(Saved());
    }
    SerialBlas(const SerialBlas&) = delete;
    SerialBlas& operator=(const SerialBlas&) = delete;

private:
    struct Calls {
        void (*Set)(int) = nullptr;
        int (*Get)() = nullptr;
    };
    // Looked up by name, so that any BLAS links (another one has no such calls, and no threads
    // of this kind).
    static const Calls& Api()
    {
        static const Calls calls = [] {
            Calls c;
            c.Set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
            c.Get = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "openblas_get_num_threads"));
            return c;
        }();
        return calls;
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

}  // namespace

struct SparseFactor::Impl {
    Eigen::CholmodSupernodalLLT<Eigen::SparseMatrix<double>> Cholmod;
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> Ldlt;
    bool Analyzed = false;     // the LDLT's pattern
    bool UseLdlt = false;
};

SparseFactor::SparseFactor() : m_impl(std::make_unique<Impl>()) {}
SparseFactor::~SparseFactor() = default;

void SparseFactor::Analyze(const Eigen::SparseMatrix<double>& m)
{
    const SerialBlas serial;
    m_impl->Cholmod.analyzePattern(m);
    m_impl->UseLdlt = m_impl->Cholmod.info() != Eigen::Success;
}

bool SparseFactor::Factorize(const Eigen::SparseMatrix<double>& m)
{
    const SingleThreadBlas oneThread;
    const SerialBlas serial;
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
    const SingleThreadBlas oneThread;
    const SerialBlas serial;
    if (m_impl->UseLdlt)
        return m_impl->Ldlt.solve(b);
    return m_impl->Cholmod.solve(b);
}
