// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors.h"
#include "platform/secondary_window.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <memory>

// A secondary window that records what the main window asks of it.
class FakeSecondaryWindow : public SecondaryWindow
{
    Q_OBJECT
public:
    explicit FakeSecondaryWindow(QString id)
        : m_id(std::move(id))
    {
    }

    QString windowId() const override { return m_id; }
    bool isAlive() const override { return m_alive; }

    QCoro::Task<> show() override
    {
        checkAlive();
        ++shows;
        co_return;
    }
    QCoro::Task<> hide() override
    {
        checkAlive();
        ++hides;
        co_return;
    }
    QCoro::Task<> invokeMethod(QString name, Json argument) override
    {
        checkAlive();
        if (failCalls.contains(name)) {
            throw AppException(QStringLiteral("call refused"));
        }
        calls.append({name, argument});
        co_return;
    }

    // As if the window's process had died.
    void crash()
    {
        m_alive = false;
        Q_EMIT closed();
    }

    QList<QPair<QString, Json>> calls;
    QStringList failCalls;
    int shows = 0;
    int hides = 0;

private:
    void checkAlive() const
    {
        if (!m_alive) {
            throw AppException(QStringLiteral("the window is gone"));
        }
    }

    QString m_id;
    bool m_alive = true;
};

// Hands out FakeSecondaryWindows and records the launch argument of each.
class FakeSecondaryWindowHost : public SecondaryWindowHost
{
    Q_OBJECT
public:
    QCoro::Task<std::shared_ptr<SecondaryWindow>> createWindow(QString launchArgument) override
    {
        launchArguments.append(launchArgument);
        if (failCreation) {
            throw AppException(QStringLiteral("could not start the window"));
        }
        auto window = std::make_shared<FakeSecondaryWindow>(QString::number(launchArguments.size()));
        windows.append(window);
        co_return window;
    }

    // The most recently created window, or null once it has been dropped by everyone else.
    std::shared_ptr<FakeSecondaryWindow> lastWindow() const
    {
        return windows.isEmpty() ? nullptr : windows.last().lock();
    }

    QStringList launchArguments;
    QList<std::weak_ptr<FakeSecondaryWindow>> windows;
    bool failCreation = false;
};
