// Plays the card's samples as they come from the run; silence while none are there.
class CardOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0; // into chunks[0]
    this.queued = 0;
    this.port.onmessage = (message) => {
      this.chunks.push(message.data);
      this.queued += message.data.length;
      // More than a quarter second behind: drop the oldest, so that sound follows picture.
      while (this.queued - this.offset > sampleRate / 4 && this.chunks.length > 1) {
        this.queued -= this.chunks[0].length;
        this.chunks.shift();
        this.offset = 0;
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let i = 0;
    while (i < out.length && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const n = Math.min(out.length - i, chunk.length - this.offset);
      for (let k = 0; k < n; ++k) out[i + k] = chunk[this.offset + k] / 32768;
      i += n;
      this.offset += n;
      if (this.offset === chunk.length) {
        this.chunks.shift();
        this.queued -= chunk.length;
        this.offset = 0;
      }
    }
    out.fill(0, i);
    for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
    return true;
  }
}

registerProcessor("card-output", CardOutput);
