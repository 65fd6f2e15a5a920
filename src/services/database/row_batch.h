// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/rows.h"

#include <QThread>

#include <utility>

// A batch of rows handed over by the caller. Its memory was allocated on the caller's thread;
// freeing it all at once from the worker holds the allocator's lock of that thread's arena long
// enough to stall the caller's own allocations (measured: tens of ms for 100,000 rows), so the
// destructor, which runs on the worker after the caller has been released, frees it a slice at
// a time and lets other threads in between.
class RowBatch
{
public:
    explicit RowBatch(Rows rows)
        : m_rows(std::move(rows))
    {
    }
    RowBatch(RowBatch &&) noexcept = default;
    RowBatch &operator=(RowBatch &&) noexcept = default;
    ~RowBatch()
    {
        constexpr std::size_t slice = 1000;
        while (m_rows.size() > slice) {
            m_rows.erase(m_rows.end() - std::ptrdiff_t(slice), m_rows.end());
            QThread::yieldCurrentThread();
        }
    }

    const Rows &rows() const { return m_rows; }

private:
    Rows m_rows;
};
