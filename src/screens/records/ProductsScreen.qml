import Tallyvane

RecordListScreen {
    kind: "products"
}
