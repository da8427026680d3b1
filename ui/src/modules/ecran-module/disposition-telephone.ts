// Phone-layout flag: narrow windows, or a small landscape touch screen.
import { useEffect, useState } from 'react';

export function estDispositionTelephone(): boolean {
  if (typeof window === 'undefined') return false;
  const largeur = window.innerWidth;
  const hauteur = window.innerHeight;
  const grossier = typeof window.matchMedia === 'function' && window.matchMedia('(pointer: coarse)').matches;
  return largeur <= 639 || (grossier && hauteur <= 500 && largeur <= 920);
}

export function useDispositionTelephone(): boolean {
  const [telephone, setTelephone] = useState(estDispositionTelephone);
  useEffect(() => {
    const maj = () => setTelephone(estDispositionTelephone());
    window.addEventListener('resize', maj);
    window.addEventListener('orientationchange', maj);
    return () => {
      window.removeEventListener('resize', maj);
      window.removeEventListener('orientationchange', maj);
    };
  }, []);
  return telephone;
}
