import Tallyvane

RecordListScreen {
    kind: "quotes"
}
