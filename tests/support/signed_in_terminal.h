// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "await_task.h"
#include "core/errors.h"
#include "fake_secure_store.h"
#include "services/api_service.h"

#include <memory>

// A terminal signed in as one member of staff; its store holds the token the server issued.
struct Terminal
{
    FakeSecureStore store;
    std::unique_ptr<ApiService> api;

    QString token() const { return store.stored(QStringLiteral("auth_token")).value_or(QString()); }
};

// The HTTP status a terminal's call ended with: 200, the server's refusal, or 0 without one.
template<typename T>
int statusOf(QCoro::Task<T> task)
{
    try {
        TestAwait::result(std::move(task));
    } catch (const HttpError &error) {
        return error.status().value_or(0);
    }
    return 200;
}
