// SPDX-License-Identifier: GPL-3.0-or-later
import Tallyvane

RecordListScreen {
    kind: "suppliers"
}
