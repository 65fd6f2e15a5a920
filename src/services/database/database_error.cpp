// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/database_error.h"

#include <utility>

DatabaseError::DatabaseError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}
