#pragma once
// User and system CPU time of the whole process, at the microsecond
// resolution of getrusage, for benchmarks that count both: time the kernel
// spends on the program's behalf is time the user waits too. The minor page
// faults come along: first touches of fresh memory are most of that time.
#include <sys/resource.h>
#include <sys/time.h>

struct CpuTimes {
    double user = 0;
    double system = 0;
    long minorFaults = 0;

    double total() const { return user + system; }
    // System time as a percentage of user time.
    double systemPercent() const { return user > 0 ? 100.0 * system / user : 0.0; }
    CpuTimes operator-(const CpuTimes& o) const {
        return {user - o.user, system - o.system, minorFaults - o.minorFaults};
    }
    CpuTimes& operator+=(const CpuTimes& o) {
        user += o.user;
        system += o.system;
        minorFaults += o.minorFaults;
        return *this;
    }
};

inline double timevalSeconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

inline CpuTimes processCpuTimes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {timevalSeconds(usage.ru_utime), timevalSeconds(usage.ru_stime), usage.ru_minflt};
}

// The benchmarks' goal for the clock reads of a calculation.
constexpr double kMaxSystemPercent = 5.0;
