import Tallyvane

RecordListScreen {
    kind: "clients"
}
