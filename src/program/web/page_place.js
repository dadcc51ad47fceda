// Places in the issue on the page: the address names the place being read
// (index.html#F32:120, the article of category 3, title 2, with its line
// 120 first in the reading window), so that copying the address copies the
// place.  The module reaches a place by typing the keys a person would
// after the intro, and tells the page the place it shows as one reads;
// the address follows it without a new history entry per key.
//
// The Link control copies the address of the place (on a phone it offers
// the system's share sheet where the browser has one), and the page
// remembers the last place read in this browser: a later visit without a
// place in its address offers to continue there, beside the intro.

const kLastPlace = 'lunacieca.place';

function PagePlace({link, offer, said, startAt}) {
  // The place the address asks for, as written after the '#'.
  const asked = () => {
    try {
      return decodeURIComponent(location.hash.slice(1));
    } catch {
      return location.hash.slice(1);
    }
  };
  const addressOf = (place) =>
    location.pathname + location.search + (place ? '#' + place : '');
  const lineOf = (place) => {
    const colon = place.indexOf(':');
    return colon < 0 ? 1 : Number(place.slice(colon + 1));
  };

  let remembered = null;
  try {
    remembered = JSON.parse(window.localStorage.getItem(kLastPlace) || 'null');
  } catch {
    // Storage refused, or something else there: nothing remembered.
  }

  const tell = (text) => {
    said.textContent = text;
  };

  // The reader shows `place` (empty while it shows no article; the address
  // then keeps the place of the article last read).
  function shown(place, title) {
    if (!place) return;
    if (asked() !== place) {
      history.replaceState(history.state, '', addressOf(place));
    }
    remembered = {place, title};
    try {
      window.localStorage.setItem(kLastPlace, JSON.stringify(remembered));
    } catch {
      // As above: nothing remembered.
    }
  }

  // The module did not find the place the address asked for.
  function refused(place) {
    history.replaceState(history.state, '', addressOf(''));
    tell(say('noPlace', {place}));
  }

  // The offer to continue, while the intro of a run without a place shows.
  function offerToContinue() {
    if (!remembered || typeof remembered.place !== 'string' || !remembered.place) return;
    offer.textContent = say('continueReading', {title: remembered.title,
                                                line: lineOf(remembered.place)});
    offer.hidden = false;
  }
  function withdrawOffer() {
    offer.hidden = true;
  }
  offer.addEventListener('click', () => {
    withdrawOffer();
    history.replaceState(history.state, '', addressOf(remembered.place));
    startAt(remembered.place);
  });

  link.addEventListener('click', async () => {
    const url = location.href;
    const phone = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    if (phone && navigator.share) {
      try {
        await navigator.share({title: document.title, url});
        return;
      } catch {
        // Dismissed, or not allowed: copied instead.
      }
    }
    try {
      await navigator.clipboard.writeText(url);
      tell(say('linkCopied', {url}));
    } catch {
      tell(say('linkCopyThis', {url}));
    }
  });

  // A place typed into the address bar opens there.
  window.addEventListener('hashchange', () => startAt(asked()));

  // A new run: at `place`, or at the intro, whose address names none.
  function starting(place) {
    withdrawOffer();
    tell('');
    if (!place && location.hash) history.replaceState(history.state, '', addressOf(''));
  }

  return {asked, shown, refused, starting, offerToContinue, withdrawOffer};
}
