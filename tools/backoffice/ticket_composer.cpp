// SPDX-License-Identifier: GPL-3.0-or-later
#include "ticket_composer.h"

#include "amounts.h"
#include "escpos_writer.h"

namespace {

// Turns an order or a bill into the bytes of an ESC/POS ticket. Both layouts fill a writer of
// their own from top to bottom and hand back its bytes, so nothing is sent from here and nothing
// carries over from one ticket to the next. Styles such as bold and double size stay on until they
// are switched off, so the order of the calls is the layout on paper.
QString timeText(const QDateTime &at)
{
    return at.toString(QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

} // namespace

TicketComposer::TicketComposer(BusinessProfile business)
    : m_business(std::move(business))
{
}

QByteArray TicketComposer::kitchenTicket(const QString &department, const QString &tableName, qint64 orderId,
                                         const QString &staffName, const QList<Line> &lines, Repeat repeat) const
{
    EscPosWriter ticket;
    // This goes ahead of the department heading, which sets its own alignment and weight again, so
    // the rest prints the same with or without the warning.
    if (repeat == Repeat::Possible) {
        ticket.align(EscPosWriter::Align::Centre).bold(true).line(QStringLiteral("POSSIBLE REPEAT - check with the kitchen"));
    }
    ticket.align(EscPosWriter::Align::Centre).doubleSize(true).bold(true).line(department.toUpper());
    ticket.line(QStringLiteral("Table ") + tableName).doubleSize(false).bold(false);
    ticket.align(EscPosWriter::Align::Left).rule();
    ticket.line(QStringLiteral("Order #%1").arg(orderId));
    ticket.line(QStringLiteral("Sent by: ") + staffName);
    ticket.line(timeText(QDateTime::currentDateTime())).rule();
    for (const Line &line : lines) {
        // The name is filled in last, so a percent sign followed by a digit in it is not taken for
        // a place marker.
        ticket.bold(true).line(QStringLiteral("%1 x %2").arg(line.quantity).arg(line.name)).bold(false);
        if (!line.note.trimmed().isEmpty()) {
            ticket.line(QStringLiteral("   Note: ") + line.note.trimmed());
        }
    }
    ticket.rule().feedAndCut();
    return ticket.bytes();
}

QByteArray TicketComposer::bill(const Bill &bill) const
{
    EscPosWriter ticket;
    ticket.align(EscPosWriter::Align::Centre).bold(true).doubleSize(true).line(m_business.name).doubleSize(false);
    ticket.bold(false).line(m_business.address).line(m_business.phone).line();
    ticket.bold(true).line(bill.title).bold(false);
    ticket.align(EscPosWriter::Align::Left).rule();
    ticket.line(bill.reference);
    if (!bill.tableName.isEmpty()) {
        ticket.line(QStringLiteral("Table: ") + bill.tableName);
    }
    // A paid bill names who took the money; an unpaid one who printed it.
    ticket.line((bill.paymentMethod ? QStringLiteral("Settled by: ") : QStringLiteral("Staff: ")) + bill.staffName);
    ticket.line(timeText(bill.at)).rule();
    for (const Line &line : bill.lines) {
        // The price is for one piece: 3 at 3.50 come to 10.50 in the amount column.
        ticket.columns(QStringLiteral("%1 x %2").arg(line.quantity).arg(line.name), ringgit(line.price * line.quantity));
    }
    // The totals are printed as the caller worked them out; they are not added up from the lines
    // here.
    ticket.rule().columns(QStringLiteral("Subtotal"), ringgit(bill.subtotal));
    // The minus sign is added here, so the discount has to come in as a positive amount. Zero
    // prints no line.
    if (bill.discount > 0.0) {
        ticket.columns(QStringLiteral("Discount"), QLatin1Char('-') + ringgit(bill.discount));
    }
    ticket.bold(true).columns(QStringLiteral("TOTAL"), ringgit(bill.grandTotal)).bold(false);
    if (bill.paymentMethod) {
        ticket.columns(QStringLiteral("Paid by ") + bill.paymentMethod->toUpper(), ringgit(bill.tendered));
        ticket.columns(QStringLiteral("Change"), ringgit(bill.change));
    }
    ticket.rule().align(EscPosWriter::Align::Centre).line(QStringLiteral("Thank you! Please come again."));
    ticket.feedAndCut();
    return ticket.bytes();
}
