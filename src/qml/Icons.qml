pragma Singleton
import QtQuick

// The Material Design icon font embedded in the app, and the glyphs the screens draw with
// it: Text { font.family: Icons.family; text: Icons.store }
QtObject {
    readonly property FontLoader loader: FontLoader {
        source: "qrc:/Tallyvane/fonts/MaterialIcons-Regular.ttf"
    }
    readonly property string family: loader.font.family

    readonly property string accountBalanceWallet: "\ue850"
    readonly property string arrowBack: "\ue5c4"
    readonly property string badge: "\uea67"
    readonly property string calendarToday: "\ue935"
    readonly property string checkCircle: "\ue86c"
    readonly property string chevronRight: "\ue5cc"
    readonly property string clear: "\ue14c"
    readonly property string cloudDone: "\ue2bf"
    readonly property string cloudOff: "\ue2c1"
    readonly property string creditCard: "\ue870"
    readonly property string edit: "\ue3c9"
    readonly property string error: "\ue000"
    readonly property string inventory: "\ue179"
    readonly property string key: "\ue73c"
    readonly property string lock: "\ue897"
    readonly property string lockClock: "\uef57"
    readonly property string lockOpen: "\ue898"
    readonly property string logout: "\ue9ba"
    readonly property string mail: "\ue158"
    readonly property string menu: "\ue5d2"
    readonly property string moneyOff: "\ue25c"
    readonly property string monitor: "\uef5b"
    readonly property string nfc: "\ue1bb"
    readonly property string payment: "\ue8a1"
    readonly property string people: "\ue7fb"
    readonly property string person: "\ue7fd"
    readonly property string receiptLong: "\uef6e"
    readonly property string refresh: "\ue5d5"
    readonly property string restaurant: "\ue56c"
    readonly property string search: "\ue8b6"
    readonly property string store: "\ue8d1"
    readonly property string summarize: "\uf071"
    readonly property string sync: "\ue627"
    readonly property string tableRestaurant: "\ueac6"
    readonly property string trendingUp: "\ue8e5"
    readonly property string warning: "\ue002"
}
