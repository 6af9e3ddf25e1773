// When the run gives the page its turn. In real time the simulated clock follows the page's:
// the run waits for the next animation frame whenever it is ahead, and a lag longer than
// maxLagMs (a tab in the background, whose animation frames stop) is forgiven rather than
// caught up in a burst. In fast mode the run only lets the page draw now and then.
export class Pacer {
  constructor({ fast = false, now, maxLagMs = 250, fastTurnMs = 40 }) {
    this.fast = fast;
    this.now = now;
    this.maxLagMs = maxLagMs;
    this.fastTurnMs = fastTurnMs;
    this.offset = null; // wall clock minus simulated clock, in ms
    this.lastTurn = now();
    this.resyncs = 0;
  }

  // Whether the run, at simulated millisecond simMs, should wait for the page.
  due(simMs) {
    const wall = this.now();
    if (this.fast) return wall - this.lastTurn >= this.fastTurnMs;
    if (this.offset === null) this.offset = wall - simMs;
    if (wall - (this.offset + simMs) > this.maxLagMs) {
      this.offset = wall - simMs;
      ++this.resyncs;
    }
    return this.offset + simMs > wall;
  }

  // After the page's turn.
  turnTaken() {
    this.lastTurn = this.now();
  }
}
