// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tallyvane

// How a tender is entered by touch in a sale dialog: quick cash above a number pad that types
// into the discount or the tender field. A quick amount goes into the tender field as the
// sale's state writes it.
ColumnLayout {
    id: entry

    required property var saleState
    required property Item discountInput
    required property Item tenderInput
    // Whether the pad keeps the on-screen keyboard away from its fields; while it is shown, at
    // least.
    property alias serving: pad.serving

    spacing: Theme.spacingSmall

    QuickCashBar {
        Layout.fillWidth: true
        labels: entry.saleState ? entry.saleState.quickCashLabels : []
        onChosen: index => {
            entry.saleState.chooseQuickCash(index)
            entry.tenderInput.text = entry.saleState.tenderText
        }
    }
    NumberPad {
        id: pad
        Layout.fillWidth: true
        fields: [entry.discountInput, entry.tenderInput]
    }
}
