// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// One fuzzed entry point. Built by fuzz/run, it is libFuzzer's entry; built into the plain
// regression test (TALLYVANE_FUZZ_REGRESSION), it joins the list of targets that test feeds
// the saved inputs to, under its name (the folder of its inputs in fuzz/corpus and
// fuzz/regressions).
#ifdef TALLYVANE_FUZZ_REGRESSION

#include <functional>
#include <map>
#include <string>

namespace FuzzTargets {
using Entry = std::function<void(const QByteArray &input)>;
std::map<std::string, Entry> &all();
inline bool add(const char *name, Entry entry)
{
    all().emplace(name, std::move(entry));
    return true;
}
} // namespace FuzzTargets

#define TALLYVANE_FUZZ_TARGET(name)                                                                                    \
    static void fuzz_##name(const QByteArray &input);                                                                  \
    static const bool fuzz_##name##_added = FuzzTargets::add(#name, fuzz_##name);                                      \
    static void fuzz_##name(const QByteArray &input)

#else

#define TALLYVANE_FUZZ_TARGET(name)                                                                                    \
    static void fuzz_##name(const QByteArray &input);                                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)                                       \
    {                                                                                                                  \
        fuzz_##name(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));                   \
        return 0;                                                                                                      \
    }                                                                                                                  \
    static void fuzz_##name(const QByteArray &input)

#endif
