// Progress of a long exchange operation: the step in a polite live region
// (announced when it changes), and a bar that shows the share done when known.
import type { Progression } from './cadence';

export function Avancement({ progression }: { progression: Progression | null }) {
  const pourcent = progression?.fraction === undefined ? undefined : Math.round(progression.fraction * 100);
  return (
    <div className="avancement">
      <p role="status">{progression?.etape ?? ''}</p>
      {progression && (
        <progress
          aria-label={progression.etape}
          max={100}
          value={pourcent}
          aria-valuetext={pourcent === undefined ? undefined : `${pourcent} %`}
        />
      )}
    </div>
  );
}
