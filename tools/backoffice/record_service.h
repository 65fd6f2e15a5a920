// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_reply.h"
#include "record_kind.h"
#include "staff_user.h"

class BackofficeDatabase;

// Lists, creates, updates and deletes the records of any RecordKind. Each needs the
// permission view_, create_, edit_ or delete_ followed by the kind's name.
class RecordService
{
public:
    explicit RecordService(BackofficeDatabase &database);

    ApiReply list(const RecordKind &kind, const StaffUser &user, const QString &search) const;
    ApiReply create(const RecordKind &kind, const StaffUser &user, const Json &body);
    ApiReply update(const RecordKind &kind, const StaffUser &user, qint64 id, const Json &body);
    ApiReply remove(const RecordKind &kind, const StaffUser &user, qint64 id);

private:
    Json record(const RecordKind &kind, qint64 id) const; // refuses an unknown id with 404

    BackofficeDatabase &m_database;
};
