// The patterns the database kinds use, over definition texts of 1 KB to
// 100 KB: the classic explorer's regular expressions beside PCRE2's
// interpreter (no JIT) and std::regex, all case-insensitive, in one run.
// Goal: faster than std::regex on every pattern and within 2 times PCRE2.
//
//   bench_classicregex [rounds]
//
// std::regex recurses once per character of a ".*" run, so the whole run
// is on a thread with a 1 GB stack (reserved, not used) to let it finish
// the 100 KB texts.
#include "classicdbbrowser/RegExp.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Pattern {
    const char* ours;  // our syntax ("\_" is the blank class)
    const char* other; // the same for PCRE2 and std::regex
};

const Pattern patterns[] = {
    {"CHECK\\_*\\((.*)\\)", "CHECK[ \\r\\n]*\\((.*)\\)"},
    {"DEFAULT\\_*(.*)", "DEFAULT[ \\r\\n]*(.*)"},
    {".*NOT NULL.*", ".*NOT NULL.*"},
};

// A column list of about `size` bytes whose last column carries a default,
// NOT NULL and a check; no line breaks (std::regex's "." stops at them).
std::string definition(std::size_t size)
{
    std::string text;
    for (int i = 0; text.size() + 64 < size; ++i)
        text += "col" + std::to_string(i) + " varchar(" + std::to_string(10 + i % 90) + ") collate nocase, ";
    text += "last integer default 0 not null check (last >= 0 and last < 100)";
    return text;
}

template <typename F>
double secondsPerRun(F&& f, int rounds)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int runAll(int rounds)
{
    std::printf("%-22s %8s %12s %12s %12s %8s %8s\n", "pattern", "KB", "ours us", "pcre2 us", "std us", "/pcre2",
                "/std");
    bool ok = true;
    for (const Pattern& p : patterns) {
        RegExp::TRegularExpression ours(p.ours, RegExp::reCaseInsensitive);
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* code =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.other), PCRE2_ZERO_TERMINATED,
                          PCRE2_CASELESS | PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr);
        pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
        const std::regex stdRe(p.other, std::regex::ECMAScript | std::regex::icase);
        for (std::size_t kb : {1, 10, 100}) {
            const std::string text = definition(kb * 1024);
            const QByteArray bytes(text.data(), qsizetype(text.size()));
            bool a = false, b = false, c = false;
            const double tOurs = secondsPerRun([&] { a = ours.Match(bytes); }, rounds);
            const double tPcre = secondsPerRun(
                [&] {
                    b = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data, nullptr)
                        > 0;
                },
                rounds);
            const double tStd = secondsPerRun(
                [&] {
                    std::smatch m;
                    c = std::regex_search(text, m, stdRe);
                },
                rounds);
            if (!a || !b || !c) {
                std::printf("%s: not every engine matched (%d %d %d)\n", p.ours, a, b, c);
                ok = false;
            }
            const double rPcre = tOurs / tPcre, rStd = tOurs / tStd;
            std::printf("%-22s %8zu %12.1f %12.1f %12.1f %8.2f %8.2f%s\n", p.ours, kb, tOurs * 1e6, tPcre * 1e6,
                        tStd * 1e6, rPcre, rStd, (rPcre <= 2.0 && rStd < 1.0) ? "" : "  (goal missed)");
        }
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
    return ok ? 0 : 1;
}

int main(int argc, char** argv)
{
    struct Job {
        int rounds;
        int result;
    } job{argc > 1 ? std::max(1, std::atoi(argv[1])) : 21, 1};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, std::size_t(1) << 30);
    pthread_t thread;
    if (pthread_create(
            &thread, &attr,
            [](void* p) -> void* {
                auto* j = static_cast<Job*>(p);
                j->result = runAll(j->rounds);
                return nullptr;
            },
            &job)
        != 0) {
        std::fprintf(stderr, "cannot start the benchmark thread\n");
        return 1;
    }
    pthread_join(thread, nullptr);
    return job.result;
}
