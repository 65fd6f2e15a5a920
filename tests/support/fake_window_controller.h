// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors.h"
#include "platform/window_controller.h"

#include <QStringList>

// This window's handle as a test drives it: the test delivers the main window's calls
// through the installed handler and sees when the window is shown.
class FakeWindowController : public WindowController
{
public:
    explicit FakeWindowController(QString windowId = QStringLiteral("1"))
        : m_windowId(std::move(windowId))
    {
    }

    QString windowId() const override { return m_windowId; }
    void setMethodCallHandler(MethodCallHandler handler) override { m_handler = std::move(handler); }
    QCoro::Task<> show() override
    {
        if (journal) {
            journal->append(QStringLiteral("show"));
        }
        if (failShow) {
            throw AppException(QStringLiteral("show refused"));
        }
        co_return;
    }

    bool hasHandler() const { return static_cast<bool>(m_handler); }
    // As if the main window had sent the call; false when no handler is installed.
    bool deliver(const QString &name, const Json &argument)
    {
        if (!m_handler) {
            return false;
        }
        m_handler(name, argument);
        return true;
    }

    // When set, "show" is written into it, so that a test sees it among other operations.
    QStringList *journal = nullptr;
    bool failShow = false;

private:
    QString m_windowId;
    MethodCallHandler m_handler;
};
