// The picture on the page.  The module draws the PC's picture at its
// native size (720 x 400 text, 320 x 200 for mode 13h) into the canvas
// #screen; the frame #picture around it gets the picture's 4:3 place in the
// screen's room, in device pixels, by one of two rules the page's Size
// control chooses:
//   whole  the largest whole multiple of the mode's smallest 4:3 size
//          (720 x 540, 320 x 240) that fits, so that every column of the
//          native picture is equally wide, shown without smoothing;
//   fill   the same where that multiple is at least kWholeShare of the
//          largest 4:3 rectangle that fits, otherwise that rectangle, by a
//          sharp scale.
// Where not even one whole step fits, both take the largest rectangle, by
// a sharp scale.
//
// The sharp scale: #sharp holds the native picture repeated a whole number
// of times across and down (nearest neighbour, to the next whole multiple
// of each side above the place), and the browser reduces that smoothly to
// the place.  Every native row and column so keeps the same height and
// width, at most blurred at its edges, where a direct nearest-neighbour
// scale would double some rows and not their neighbours.

const kWholeShare = 0.9;

// Where a 4:3 picture of native size goes in a room of `width` x `height`
// (device pixels) by `rule`: {width, height, sharp}.
function fourThreePlace(nativeWidth, nativeHeight, width, height, rule) {
  const baseWidth = Math.max(nativeWidth, Math.trunc((nativeHeight * 4 + 2) / 3));
  const baseHeight = Math.trunc(baseWidth * 3 / 4);
  const steps = Math.min(Math.trunc(width / baseWidth), Math.trunc(height / baseHeight));
  const fill = width * 3 <= height * 4 ? {width: width, height: Math.trunc(width * 3 / 4)}
                                       : {width: Math.trunc(height * 4 / 3), height: height};
  if (steps >= 1 && (rule === 'whole' || baseWidth * steps >= kWholeShare * fill.width)) {
    return {width: baseWidth * steps, height: baseHeight * steps, sharp: false};
  }
  return {width: fill.width, height: fill.height, sharp: true};
}

// `placed(width, height)` hears the frame's size in CSS pixels after each
// fit.
function PagePicture(reader, frame, canvas, sharp, placed) {
  const context = canvas.getContext('2d', {alpha: false});
  const sharpContext = sharp.getContext('2d', {alpha: false});
  let rule = 'fill';
  let place = {width: 0, height: 0, sharp: false};
  // Nothing to scale before the module's first picture: the black canvas
  // until then costs the browser nothing to show, while it loads.
  let drawn = false;

  function copySharp() {
    sharpContext.imageSmoothingEnabled = false;
    sharpContext.drawImage(canvas, 0, 0, sharp.width, sharp.height);
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = reader.getBoundingClientRect();
    place = fourThreePlace(canvas.width, canvas.height, Math.floor(room.width * ratio),
                           Math.floor(room.height * ratio), rule);
    frame.style.width = place.width / ratio + 'px';
    frame.style.height = place.height / ratio + 'px';
    if (place.sharp && drawn) {
      const width = canvas.width * Math.max(1, Math.ceil(place.width / canvas.width));
      const height = canvas.height * Math.max(1, Math.ceil(place.height / canvas.height));
      if (sharp.width !== width || sharp.height !== height) {
        sharp.width = width;
        sharp.height = height;
      }
      sharp.hidden = false;
      canvas.style.visibility = 'hidden';
      copySharp();
    } else if (!sharp.hidden) {
      sharp.hidden = true;
      // Its memory back, until it is wanted again.
      sharp.width = 1;
      sharp.height = 1;
      canvas.style.visibility = '';
    }
    placed(place.width / ratio, place.height / ratio);
  }

  function draw(pixels, width, height) {
    if (canvas.width !== width || canvas.height !== height || !drawn) {
      canvas.width = width;
      canvas.height = height;
      drawn = true;
      fit();
    }
    const image = new ImageData(
        new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length), width, height);
    context.putImageData(image, 0, 0);
    if (!sharp.hidden) copySharp();
  }

  // Reads a pixel of the canvas that shows the picture back, which makes
  // the browser finish drawing it.
  function readBack() {
    (sharp.hidden ? context : sharpContext).getImageData(0, 0, 1, 1);
  }

  return {
    fit,
    draw,
    readBack,
    get rule() { return rule; },
    set rule(value) {
      rule = value === 'whole' ? 'whole' : 'fill';
      fit();
    },
    get place() { return place; },
  };
}
