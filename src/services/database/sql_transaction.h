// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/database_rows.h"

#include <QSqlDatabase>
#include <QSqlError>

// A transaction on a connection; rolls back unless committed.
class SqlTransaction
{
public:
    explicit SqlTransaction(QSqlDatabase &db)
        : m_db(db)
    {
        if (!m_db.transaction()) {
            DatabaseRows::fail(m_db.lastError());
        }
    }
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;
    // Also runs when an exception unwinds the scope, which is how a failed job loses its partial
    // writes.
    ~SqlTransaction()
    {
        if (!m_done) {
            m_db.rollback();
        }
    }
    void commit()
    {
        if (!m_db.commit()) {
            DatabaseRows::fail(m_db.lastError());
        }
        // Reached only after the commit has succeeded; from here the destructor must not roll
        // back.
        m_done = true;
    }

private:
    // Not owned: the connection must outlive the transaction.
    QSqlDatabase &m_db;
    bool m_done = false;
};
