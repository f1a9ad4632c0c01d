// The board: the widget, its markers, and a move given on it by pointer or
// keyboard (arrows over the squares, Enter to pick up and put down, Escape
// to let go). It knows no rules: the legal moves come with each turn.
import {Chessboard, COLOR, INPUT_EVENT_TYPE, BORDER_TYPE, FEN} from "./vendor/cm-chessboard/src/Chessboard.js"
import {Markers, MARKER_TYPE} from "./vendor/cm-chessboard/src/extensions/markers/Markers.js"
import {Arrows} from "./arrows.js"

const LAST_MOVE = {class: "marker-last-move", slice: "markerSquare"}
const CHECK = {class: "marker-check", slice: "markerSquare"}
const CURSOR = {class: "marker-cursor", slice: "markerFrame"}
const PICKED = {class: "marker-picked", slice: "markerSquare"}
export const PIECE_NAMES = {p: "pawn", n: "knight", b: "bishop", r: "rook", q: "queen", k: "king"}

// The pieces of a FEN as [{square, colour: "w"|"b", type}], rank 8 first.
export function piecesOf(fen) {
    const pieces = []
    fen.split(" ")[0].split("/").forEach((row, r) => {
        let file = 0
        for (const ch of row) {
            if (/\d/.test(ch)) { file += Number(ch); continue }
            pieces.push({square: "abcdefgh"[file] + (8 - r), colour: ch === ch.toUpperCase() ? "w" : "b", type: ch.toLowerCase()})
            file++
        }
    })
    return pieces
}

// The pieces in words, for screen readers: "White: king e1, queen d1, …".
export function describePieces(fen) {
    const words = (colour) => piecesOf(fen).filter((p) => p.colour === colour)
        .sort((a, b) => "kqrbnp".indexOf(a.type) - "kqrbnp".indexOf(b.type) || a.square.localeCompare(b.square))
        .map((p) => `${PIECE_NAMES[p.type]} ${p.square}`).join(", ")
    return `White: ${words("w")}. Black: ${words("b")}.`
}

export class Board {
    // `onMove(from, to)` is called with a move the person gave on the board;
    // it answers whether the move is taken.
    constructor(element, onMove) {
        this.element = element
        this.onMove = onMove
        this.legal = []       // the moves the person may give now, as words
        this.cursor = null    // the keyboard's square
        this.picked = null    // the square of the piece the keyboard picked up
        this.marks = {last: null, check: null}
        this.inputOn = false
        this.turning = Promise.resolve()
        this.widget = new Chessboard(element, {
            position: FEN.start,
            assetsUrl: "vendor/cm-chessboard/assets/",
            // No sliding pieces for those who asked their system for less motion.
            style: {borderType: BORDER_TYPE.frame,
                    animationDuration: matchMedia("(prefers-reduced-motion: reduce)").matches ? 0 : 300},
            extensions: [{class: Markers, props: {autoMarkers: MARKER_TYPE.frame}}, {class: Arrows}]
        })
        element.addEventListener("keydown", (e) => this.onKey(e))
        element.addEventListener("focus", () => this.mark())
        element.addEventListener("blur", () => this.widget.removeMarkers(CURSOR))
    }

    async show(fen, {lastMove = null, check = null, animate = false} = {}) {
        await this.widget.setPosition(fen, animate)
        this.hideDrawing()
        this.marks = {last: lastMove, check}
        this.mark()
        this.label()
    }

    // The person may move `legal` (words) with the pieces of `side`; an empty list ends input.
    allow(legal, side) {
        this.legal = legal
        if (!legal.length) {
            this.picked = null
            this.widget.removeLegalMovesMarkers()
            if (this.inputOn) this.widget.disableMoveInput()
            this.inputOn = false
            this.mark()
            return
        }
        if (this.inputOn) this.widget.disableMoveInput()
        this.widget.enableMoveInput((e) => this.onInput(e), side === "white" ? COLOR.white : COLOR.black)
        this.inputOn = true
    }

    orientation() { return this.widget.getOrientation() === COLOR.white ? "white" : "black" }

    async orient(side) {
        // The widget takes one turn of the board at a time.
        this.turning = this.turning.then(() => side === this.orientation() ? undefined
            : this.widget.setOrientation(side === "white" ? COLOR.white : COLOR.black))
        await this.turning
        this.hideDrawing()
        this.mark()
    }

    // The drawing says nothing to a screen reader that the board's own name
    // and the pieces in words do not say better.
    hideDrawing() {
        for (const svg of this.element.querySelectorAll("svg")) svg.setAttribute("aria-hidden", "true")
    }

    // A move not given on the board (typed, or the program's) slid into place.
    slide(move) { return this.widget.movePiece(move.slice(0, 2), move.slice(2, 4), true) }

    pieceAt(square) { return this.widget.getPiece(square) }

    // Arrows drawn over the pieces: [{move: "e2e4", kind: "hint" | "best"}].
    arrows(list) { this.widget.setArrows(list) }

    mark() {
        const w = this.widget
        for (const m of [LAST_MOVE, CHECK, CURSOR, PICKED]) w.removeMarkers(m)
        if (this.marks.last) {
            w.addMarker(LAST_MOVE, this.marks.last.slice(0, 2))
            w.addMarker(LAST_MOVE, this.marks.last.slice(2, 4))
        }
        if (this.marks.check) w.addMarker(CHECK, this.marks.check)
        if (this.cursor && document.activeElement === this.element) w.addMarker(CURSOR, this.cursor)
        if (this.picked) w.addMarker(PICKED, this.picked)
    }

    targets(from) { return this.legal.filter((m) => m.startsWith(from)) }

    onInput(event) {
        switch (event.type) {
            case INPUT_EVENT_TYPE.moveInputStarted: {
                const moves = this.targets(event.squareFrom)
                if (!moves.length) return false
                this.widget.addLegalMovesMarkers(moves.map((m) => ({to: m.slice(2, 4), promotion: m[4]})))
                return true
            }
            case INPUT_EVENT_TYPE.validateMoveInput:
                this.widget.removeLegalMovesMarkers()
                return this.onMove(event.squareFrom, event.squareTo, true)
            case INPUT_EVENT_TYPE.moveInputCanceled:
                this.widget.removeLegalMovesMarkers()
                return undefined
            default:
                return undefined
        }
    }

    squareWords(square) {
        const piece = this.widget.getPiece(square)
        return piece ? `${square}, ${piece[0] === "w" ? "white" : "black"} ${PIECE_NAMES[piece[1]]}` : `${square}, empty`
    }

    // The board's name for screen readers: the keyboard's square as it now is.
    label() {
        this.element.setAttribute("aria-label", this.cursor
            ? `Chessboard: ${this.squareWords(this.cursor)}` + (this.picked ? `; holding the piece from ${this.picked}` : "")
            : "Chessboard")
    }

    onKey(e) {
        const steps = {ArrowUp: [0, 1], ArrowDown: [0, -1], ArrowLeft: [-1, 0], ArrowRight: [1, 0]}
        if (steps[e.key]) {
            e.preventDefault()
            const whiteBottom = this.orientation() === "white"
            let [df, dr] = steps[e.key]
            if (!whiteBottom) { df = -df; dr = -dr }
            const start = this.cursor ?? (whiteBottom ? "e1" : "e8")
            const file = Math.min(7, Math.max(0, start.charCodeAt(0) - 97 + (this.cursor ? df : 0)))
            const rank = Math.min(8, Math.max(1, Number(start[1]) + (this.cursor ? dr : 0)))
            this.cursor = String.fromCharCode(97 + file) + rank
        } else if (e.key === "Escape" && this.picked) {
            e.preventDefault()
            this.picked = null
            this.widget.removeLegalMovesMarkers()
        } else if ((e.key === "Enter" || e.key === " ") && this.cursor) {
            e.preventDefault()
            if (!this.legal.length) return
            this.widget.removeLegalMovesMarkers()
            if (this.picked && this.picked !== this.cursor) {
                const from = this.picked
                this.picked = null
                this.onMove(from, this.cursor, false)
            } else if (this.picked === this.cursor || !this.targets(this.cursor).length) {
                this.picked = null
            } else {
                this.picked = this.cursor
                this.widget.addLegalMovesMarkers(this.targets(this.cursor).map((m) => ({to: m.slice(2, 4), promotion: m[4]})))
            }
        } else {
            return
        }
        this.mark()
        this.label()
    }
}
