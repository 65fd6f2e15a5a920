import QtQuick
import Tallyvane

// "/" and "/dashboard": the floor for a signed-in user, else the login screen. Follows the
// session by itself, so signing in or out needs no navigation call.
Loader {
    objectName: "homeRoute"
    sourceComponent: AuthProvider.isLoggedIn ? restaurant : login

    Component {
        id: restaurant
        RestaurantScreen {}
    }
    Component {
        id: login
        LoginScreen {}
    }
}
