// SPDX-License-Identifier: GPL-3.0-or-later
import Tallyvane

// The sign-in screen as the routes build it: the card over its own state.
LoginCard {
    objectName: "loginScreen"
    screenState: LoginScreenState {}
}
