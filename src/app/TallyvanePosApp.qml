import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tallyvane

// The root application: the route table, the one navigation stack and the notice bar.
Item {
    id: app

    objectName: "tallyvanePosApp"

    property bool _connectivityStarted: false

    // Routes whose screens are still to come show their title and a short notice.
    readonly property var placeholderTitles: ({
        "/pos": "Point of Sale",
        "/invoices": "Invoices",
        "/quotes": "Quotes",
        "/credit-notes": "Credit Notes",
        "/products": "Products",
        "/clients": "Clients",
        "/suppliers": "Suppliers",
        "/purchase-orders": "Purchase Orders",
        "/delivery-orders": "Delivery Orders",
        "/inventory": "Inventory",
        "/payments": "Payments",
        "/expenses": "Expenses",
        "/consolidated": "Daily Consolidated",
        "/stores": "Stores",
        "/settings": "Settings"
    })

    function screenFor(route) {
        switch (route) {
        case "/":
        case "/dashboard":
            return { component: homeRoute, properties: {} }
        case "/login":
            return { component: loginScreen, properties: {} }
        case "/restaurant":
            return { component: restaurantScreen, properties: {} }
        case "/reports":
            return { component: reportsScreen, properties: {} }
        case "/profile":
            return { component: profileScreen, properties: {} }
        }
        return { component: placeholderScreen,
                 properties: { title: app.placeholderTitles[route], route: route } }
    }

    StackView {
        id: stack

        objectName: "navigationStack"
        anchors.fill: parent
        Component.onCompleted: {
            const first = app.screenFor(Navigator.currentRoute)
            stack.push(first.component, first.properties, StackView.Immediate)
        }
    }

    Connections {
        target: Navigator
        function onPushed(route) {
            const next = app.screenFor(route)
            stack.push(next.component, next.properties)
        }
        function onReplaced(route) {
            const next = app.screenFor(route)
            stack.replace(next.component, next.properties)
        }
        function onPopped() {
            stack.pop()
        }
    }

    Snackbar {
        id: snackbar
    }

    Connections {
        target: Notices
        function onShown(text, durationMs, colour) {
            snackbar.show(text, durationMs, colour)
        }
    }

    // Connectivity monitoring starts once, after the application's first frame.
    Connections {
        target: app.Window.window
        enabled: !app._connectivityStarted
        function onFrameSwapped() {
            app._connectivityStarted = true
            PosProvider.initConnectivity()
        }
    }

    Component {
        id: homeRoute
        HomeRoute {}
    }
    Component {
        id: loginScreen
        LoginScreen {}
    }
    Component {
        id: restaurantScreen
        RestaurantScreen {}
    }
    Component {
        id: reportsScreen
        ReportsScreen {}
    }
    Component {
        id: profileScreen
        ProfileScreen {}
    }
    Component {
        id: placeholderScreen
        PlaceholderScreen {}
    }
}
