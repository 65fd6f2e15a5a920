// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// One fuzzed entry point: libFuzzer's entry under fuzz/run, fed its saved inputs by
// fuzz/replay.cpp in the project's own build.
#define TALLYVANE_FUZZ_TARGET(name)                                                                                    \
    static void fuzz_##name(const QByteArray &input);                                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)                                       \
    {                                                                                                                  \
        fuzz_##name(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));                   \
        return 0;                                                                                                      \
    }                                                                                                                  \
    static void fuzz_##name(const QByteArray &input)
