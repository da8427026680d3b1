export declare const mediane: (t: readonly number[]) => number;
