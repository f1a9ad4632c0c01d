// Arrows on the board (a hint, the program's better move): an extension of
// the board widget drawing over its pieces, redrawn with the board (a turn,
// a resize).
import {Extension, EXTENSION_POINT} from "./vendor/cm-chessboard/src/model/Extension.js"
import {Svg} from "./vendor/cm-chessboard/src/lib/Svg.js"

export class Arrows extends Extension {
    constructor(chessboard) {
        super(chessboard)
        this.arrows = []  // [{move: "e2e4", kind: "hint" | "best"}]
        this.group = Svg.addElement(chessboard.view.markersTopLayer, "g", {class: "arrows", "aria-hidden": "true"})
        this.registerExtensionPoint(EXTENSION_POINT.afterRedrawBoard, () => this.draw())
        this.registerExtensionPoint(EXTENSION_POINT.boardChanged, () => this.draw())
        chessboard.setArrows = (arrows) => {
            this.arrows = arrows
            this.draw()
        }
    }

    draw() {
        const view = this.chessboard.view
        while (this.group.firstChild) this.group.removeChild(this.group.lastChild)
        const size = view.squareWidth
        if (!size) return
        const centre = (square) => {
            const p = view.squareToPoint(square)
            return {x: p.x + size / 2, y: p.y + size / 2}
        }
        for (const {move, kind} of this.arrows) {
            const from = centre(move.slice(0, 2)), to = centre(move.slice(2, 4))
            const dx = to.x - from.x, dy = to.y - from.y, length = Math.hypot(dx, dy)
            if (!length) continue
            const ux = dx / length, uy = dy / length
            const head = size * 0.4, half = size * 0.22
            // The shaft stops at the head's base, the head's tip short of the centre.
            const tip = {x: to.x - ux * size * 0.1, y: to.y - uy * size * 0.1}
            const base = {x: tip.x - ux * head, y: tip.y - uy * head}
            const g = Svg.addElement(this.group, "g", {class: `arrow arrow-${kind}`, "data-testid": "arrow", "data-move": move, "data-kind": kind})
            Svg.addElement(g, "line", {x1: from.x, y1: from.y, x2: base.x, y2: base.y, "stroke-width": size * 0.16, "stroke-linecap": "round"})
            Svg.addElement(g, "polygon", {points: [
                [tip.x, tip.y], [base.x - uy * half, base.y + ux * half], [base.x + uy * half, base.y - ux * half],
            ].map((p) => p.join(",")).join(" ")})
        }
    }
}
