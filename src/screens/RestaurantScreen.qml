import Tallyvane

// The restaurant floor: being built; a titled screen with the drawer meanwhile.
ScreenPage {
    objectName: "restaurantScreen"
    title: "Restaurant Floor"
}
