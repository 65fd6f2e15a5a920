// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

struct DisplayLaunchReading;

// The customer display's launch argument: what the main window starts the display process
// with, beside its window id. Absent values were missing or unusable in the argument.
struct DisplayLaunchArgument
{
    std::optional<QString> domain;
    std::optional<QString> companyName;
    std::optional<double> targetX;
    std::optional<double> targetY;
    std::optional<double> targetW;
    std::optional<double> targetH;

    // Base64 of the JSON object {"args": "customer_display", "domain", "companyName",
    // "targetX", "targetY", "targetW", "targetH"}, in that order, absent values as null.
    QString toArgument() const;
    // "customer_display", or a JSON object (Base64 or plain) whose "args" is "customer_display".
    static DisplayLaunchReading fromArgument(const QString &argument);
};

// What reading a launch argument found, step by step, for the display process's debug log.
struct DisplayLaunchReading
{
    // Present when the argument names the customer display.
    std::optional<DisplayLaunchArgument> values;
    // The argument after Base64, or as given when it was none.
    QString text;
    std::optional<QString> base64Error;
    std::optional<QString> jsonError;
};
