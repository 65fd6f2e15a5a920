// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// The clients, suppliers, products and quotes screens: the kind names which.
ScreenPage {
    id: screen

    required property string kind

    objectName: "recordListScreen"
    title: records.title
    background: Rectangle { color: Theme.background }

    RecordListScreenState {
        id: records
        kind: screen.kind
        onNotice: (text, msec, colour) => Notices.show(text, msec, colour)
        onDetailsRequested: dialog => screen.openDialog(detailsDialog, dialog)
        onFormRequested: dialog => screen.openDialog(formDialog, dialog)
        onConfirmationRequested: dialog => screen.openDialog(confirmationDialog, dialog)
    }

    function openDialog(component, dialogState) {
        component.createObject(screen, { dialogState: dialogState, listState: records }).open()
    }

    Component { id: detailsDialog; RecordDetailsDialog {} }
    Component { id: formDialog; RecordFormDialog {} }
    Component {
        id: confirmationDialog
        ConfirmationDialog { property var listState }
    }

    Component.onCompleted: records.refresh()

    actions: [
        IconButton {
            objectName: "refreshButton"
            visible: records.hasAccess
            glyph: Icons.refresh
            tip: "Refresh"
            onClicked: records.refresh()
        }
    ]

    NoAccessNotice { visible: !records.hasAccess }

    RecordListBody {
        visible: records.hasAccess
        anchors.fill: parent
        listState: records
        searchHint: records.searchHint
        emptyText: records.emptyText
        onOpened: index => records.showDetails(index)
    }

    RoundButton {
        objectName: "createButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingLarge
        width: Theme.primaryButtonSize
        height: Theme.primaryButtonSize
        visible: records.canCreate && records.hasAccess
        text: Icons.add
        font.family: Icons.family
        font.pixelSize: Theme.fontHeadline
        Material.background: Theme.primary
        Material.foreground: Theme.textOnPrimary
        Accessible.name: "Create"
        ToolTip.visible: hovered
        ToolTip.text: "Create"
        onClicked: records.showCreateDialog()
    }
}
