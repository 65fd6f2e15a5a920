#pragma once

#include <QObject>

// The main window's controller of the customer-facing display window.
// Exactly one exists, made at start-up before any screen.
class DisplayService : public QObject
{
    Q_OBJECT
public:
    explicit DisplayService(QObject *parent = nullptr);

    static DisplayService &instance();
    static void setInstance(DisplayService *service);
};
