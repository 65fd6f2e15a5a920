// SPDX-License-Identifier: GPL-3.0-or-later
// The display process's end of the channel: the bytes the main process sends, arriving in
// two reads, split into messages and handed to the display window's state as the client does.
#include "display_window.h"
#include "fuzz_target.h"
#include "platform/window_messages.h"

TALLYVANE_FUZZ_TARGET(display_channel)
{
    DisplayWindow::discardDebugLog();
    DisplayWindow::Controller controller;
    DisplayWindow::Placement placement;
    CustomerDisplayScreenState state(DisplayLaunchArgument{}, controller, placement,
                                     DisplayWindow::noWait);
    state.start();

    QByteArray buffer;
    const qsizetype half = input.size() / 2;
    for (const QByteArray &read : {input.left(half), input.mid(half)}) {
        buffer.append(read);
        for (const Json &message : WindowMessages::takeMessages(buffer)) {
            const Json &method = jsonMember(message, "method");
            if (method.is_string()) {
                controller.deliver(QString::fromStdString(method.get<std::string>()), jsonMember(message, "argument"));
            }
        }
    }
}
