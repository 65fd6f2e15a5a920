import Tallyvane

RecordListScreen {
    kind: "suppliers"
}
