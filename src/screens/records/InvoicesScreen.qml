// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// The invoices held on the server: search, the cards by status, one invoice with its lines,
// and its correction or deletion with a reason.
ScreenPage {
    id: screen

    objectName: "invoicesScreen"
    title: "Invoices"
    background: Rectangle { color: Theme.background }

    InvoicesScreenState {
        id: invoices
        onNotice: (text, msec, colour) => Notices.show(text, msec, colour)
        onDetailsRequested: dialog => screen.openDialog(detailsDialog, dialog)
        onEditRequested: dialog => screen.openDialog(editDialog, dialog)
        onFormRequested: dialog => screen.openDialog(formDialog, dialog)
        onReasonRequested: dialog => screen.openDialog(reasonDialog, dialog)
    }

    function openDialog(component, dialogState) {
        component.createObject(screen, { dialogState: dialogState, listState: invoices }).open()
    }

    Component { id: detailsDialog; RecordDetailsDialog {} }
    Component { id: editDialog; InvoiceEditDialog {} }
    Component { id: formDialog; RecordFormDialog {} }
    Component { id: reasonDialog; ReasonDialog {} }

    Component.onCompleted: invoices.refresh()

    actions: [
        IconButton {
            objectName: "refreshButton"
            visible: invoices.hasAccess
            glyph: Icons.refresh
            tip: "Refresh"
            onClicked: invoices.refresh()
        }
    ]

    NoAccessNotice { visible: !invoices.hasAccess }

    RecordListBody {
        visible: invoices.hasAccess
        anchors.fill: parent
        listState: invoices
        searchHint: "Search invoices..."
        emptyText: "No invoices found"
        onOpened: index => invoices.showDetails(index)
    }

    RoundButton {
        objectName: "createButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingLarge
        width: Theme.primaryButtonSize
        height: Theme.primaryButtonSize
        visible: invoices.canCreate && invoices.hasAccess
        text: Icons.add
        font.family: Icons.family
        font.pixelSize: Theme.fontHeadline
        Material.background: Theme.primary
        Material.foreground: Theme.textOnPrimary
        Accessible.name: "Create"
        ToolTip.visible: hovered
        ToolTip.text: "Create"
        onClicked: invoices.showCreateDialog()
    }
}
