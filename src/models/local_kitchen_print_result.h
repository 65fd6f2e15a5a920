#pragma once

#include <QString>

#include <optional>

// What became of one print payload: delivered to its printer, or why not.
struct LocalKitchenPrintResult
{
    int index = 0;
    QString department;
    QString ip;
    int port = 0;
    bool success = false;
    std::optional<QString> error;
};
